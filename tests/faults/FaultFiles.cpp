/*
 * Helpers for the fault tests: a size-limited tmpfs, a fake-files account with its own runtime
 * folder, whole-file reads and writes, seeded random list contents and tables loaded from given
 * bytes. Ring builds one SymbolRing on first use and hands out the same one after; ListBytes and
 * LoadedTables both draw on the cipher's symbols, and LoadedTables loads with key 197.
 */
#include "FaultFiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace FaultFiles {

SmallDisk::SmallDisk(const char* size) {
    const std::string options = std::string("size=") + size + ",mode=0700";
    // Mounting fails without root; m_mounted records the outcome, and the destructor unmounts only
    // when it is set.
    m_mounted = ::mount("tmpfs", m_dir.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!m_mounted)
        m_error = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) +
                  "); the disk-full case needs root";
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH detaches the mount even while files on it are still open.
    if (m_mounted) ::umount2(m_dir.Path().c_str(), MNT_DETACH);
}

AsAccount::AsAccount(unsigned id) {
    account = id;
    environment["XDG_RUNTIME_DIR"] = m_runtime.Path().string();
    const fs::path folder = m_runtime.Path() / "riegelkammer";
    // Only the inner folder is made here, since the runtime directory already exists; both are
    // handed to the account with mode 0700, and gid -1 leaves the group as it was.
    for (const fs::path& made : {m_runtime.Path(), folder}) {
        if (made == folder) {
            EXPECT_EQ(::mkdir(made.c_str(), 0700), 0);
        }
        EXPECT_EQ(::chown(made.c_str(), id, static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(::chmod(made.c_str(), 0700), 0);
    }
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream truncates and writes; a failed write goes unreported.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ListBytes(int rows, int fieldLength, unsigned seed) {
    std::mt19937 random(seed);
    // Each symbol is drawn uniformly from RingOrder, and the same seed gives the same bytes:
    // ListBytes(2, 3, s) gives two lines of 3 + 2 + 3 + 2 + 3 symbols plus CR LF, 30 bytes in all.
    std::uniform_int_distribution<int> pick(0, Modul_Glo::AlphabetSize - 1);
    std::string out;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (column > 0) out += "##";
            for (int i = 0; i < fieldLength; ++i) out += Modul_Glo::RingOrder[pick(random)];
        }
        out += "\r\n";
    }
    return out;
}

int CountFilesStartingWith(const fs::path& directory, const std::string& prefix) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.path().filename().string().starts_with(prefix)) ++count;
    }
    return count;
}

const SymbolRing& Ring() {
    // A function-local static is initialised once, on the first call.
    static const SymbolRing ring = [] {
        SymbolRing built;
        built.Build();
        return built;
    }();
    return ring;
}

std::unique_ptr<EntryTables> LoadedTables(const fs::path& directory, const std::string& bytes) {
    const fs::path scratch = directory / "scratch.list";
    WriteFile(scratch, bytes);
    auto tables = std::make_unique<EntryTables>();
    // A failed load is a non-fatal expectation; the tables are returned either way.
    EXPECT_TRUE(ListFile(scratch).Load(*tables, Ring(), 197).Ok());
    fs::remove(scratch);
    return tables;
}

}  // namespace FaultFiles
