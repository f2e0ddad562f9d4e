#include "TempDir.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace fs = std::filesystem;

TempDir::TempDir() {
#ifdef _WIN32
    // MinGW has no mkdtemp: a random name, made only where it was free.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("riegelkammer-" + std::to_string(random()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) m_path = candidate;
    }
    if (m_path.empty()) {
        std::fputs("no temporary folder\n", stderr);
        std::abort();  // nothing a test could do without its folder
    }
#else
    std::string pattern = (fs::temp_directory_path() / "riegelkammer-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();  // nothing a test could do without its folder
    }
    m_path = pattern;
#endif
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::vector<std::string> TempDir::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
