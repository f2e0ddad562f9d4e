#pragma once
// The benchmarks' fixture: a full list of 1,001 rows with three
// 100-character cipher fields each, in a fresh temporary directory that goes
// again at the end, and a built ring to read it with.

#include <filesystem>
#include <string>

#include "cipher/Modul_Glo.h"

namespace BenchFiles {

struct FullList {
    FullList();
    ~FullList();
    FullList(const FullList&) = delete;
    FullList& operator=(const FullList&) = delete;

    std::filesystem::path directory;
    std::filesystem::path list;  // RegeditX.dll in directory
    std::string bytes;           // what list holds, the same in every run
    SymbolRing ring;
};

}  // namespace BenchFiles
