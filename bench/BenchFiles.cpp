#include "BenchFiles.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

std::string BenchFiles::ListBytes(int rows, std::string_view lineEnd) {
    std::mt19937 random(1001);
    std::uniform_int_distribution<int> pick(0, Modul_Glo::AlphabetSize - 1);
    std::string out;
    out.reserve(static_cast<std::size_t>(rows) * (304 + lineEnd.size()));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (column > 0) out += "##";
            for (int i = 0; i < 100; ++i) out += Modul_Glo::RingOrder[pick(random)];
        }
        out += lineEnd;
    }
    return out;
}

BenchFiles::FullList::FullList() : FullList(ListBytes(1001)) {}

std::filesystem::path BenchFiles::RamFolder() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0) return shm;
    return std::filesystem::temp_directory_path();
}

BenchFiles::FullList::FullList(std::string content, const std::filesystem::path& parent)
    : bytes(std::move(content)) {
    std::string pattern = ((parent.empty() ? std::filesystem::temp_directory_path() : parent) /
                           "riegelkammer-bench-XXXXXX")
                              .string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory = pattern;
    list = directory / "RegeditX.dll";
    std::ofstream(list, std::ios::binary | std::ios::trunc) << bytes;
    // As the program makes a list: the user's alone.
    std::filesystem::permissions(
        list, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A list as a user unlocks it: written well before. (A list changed
    // within one tick of the file's clock is hashed at the read as well, so
    // that a change that keeps its times is still seen; the status-change
    // time of this one is now, so the tick has to pass.)
    std::filesystem::last_write_time(
        list, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ring.Build();
}

BenchFiles::FullList::~FullList() {
    std::error_code ec;
    std::filesystem::remove_all(directory, ec);
}
