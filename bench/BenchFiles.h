#pragma once
// Fixture files for the benchmarks: a full list of 1,001 rows with three
// 100-character cipher fields each, in a fresh temporary directory.

#include <filesystem>
#include <string>

namespace BenchFiles {

// The bytes of a full list file, the same on every call.
std::string FullListBytes();

// A new, empty temporary directory, removed again with RemoveTree.
std::filesystem::path MakeTempDirectory();

void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace BenchFiles
