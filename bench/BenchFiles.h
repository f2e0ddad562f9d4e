#pragma once
// The benchmarks' fixtures: list files in a fresh temporary directory that
// goes again at the end, and a built ring to read them with. The full list
// has 1,001 rows with three 100-character cipher fields each.

#include <filesystem>
#include <string>
#include <string_view>

#include "cipher/Modul_Glo.h"

namespace BenchFiles {

// rows rows of three 100-symbol fields, each followed by lineEnd; the same
// bytes in every run.
std::string ListBytes(int rows, std::string_view lineEnd = "\r\n");

// A folder on a RAM file system (/dev/shm), where there is one to write to;
// else the temporary folder.
std::filesystem::path RamFolder();

struct FullList {
    FullList();
    // A list file holding content instead, in a new folder inside parent
    // (the temporary folder, on the disk here, unless given).
    explicit FullList(std::string content, const std::filesystem::path& parent = {});
    ~FullList();
    FullList(const FullList&) = delete;
    FullList& operator=(const FullList&) = delete;

    std::filesystem::path directory;
    std::filesystem::path list;  // RegeditX.dll in directory
    std::string bytes;           // what list holds
    SymbolRing ring;
};

}  // namespace BenchFiles
