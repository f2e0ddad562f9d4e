#pragma once
// A path the window holds as a QString, as the system's calls take it: the
// file name encoding's bytes on POSIX systems, wide characters with the
// system's separators on Windows.

#include <QString>
#include <filesystem>

namespace platform {

std::filesystem::path NativePath(const QString& path);

}  // namespace platform
