#pragma once
// A folder that everybody may write to, as /tmp on POSIX systems (mode
// 01777) or a folder whose access list lets Everyone make files on Windows.

#include <filesystem>

namespace testsupport {

bool OpenToEverybody(const std::filesystem::path& folder);

}  // namespace testsupport
