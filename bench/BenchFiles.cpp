#include "BenchFiles.h"

#include <stdlib.h>

#include <fstream>
#include <random>
#include <stdexcept>

#include "cipher/Modul_Glo.h"

std::string BenchFiles::FullListBytes() {
    std::mt19937 random(1001);
    std::uniform_int_distribution<int> pick(0, Modul_Glo::AlphabetSize - 1);
    std::string out;
    for (int row = 0; row < 1001; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (column > 0) out += "##";
            for (int i = 0; i < 100; ++i) out += Modul_Glo::RingOrder[pick(random)];
        }
        out += "\r\n";
    }
    return out;
}

std::filesystem::path BenchFiles::MakeTempDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "riegelkammer-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void BenchFiles::WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
