#pragma once
// Small helpers for the fault tests: temporary directories, whole-file reads
// and writes, and list files of a given size.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "FakeFiles.h"
#include "TempDir.h"
#include "cipher/Modul_Glo.h"
#include "store/FileOps.h"
#include "store/Modul_Reg.h"

namespace FaultFiles {

namespace fs = std::filesystem;

using ::TempDir;

// A tmpfs of the given size ("64k") mounted on a fresh directory, so that a
// save can run out of room; unmounted on destruction. Mounting needs root:
// when it fails, Mounted() is false and Error() says why, as a reason to skip.
class SmallDisk {
public:
    explicit SmallDisk(const char* size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return m_mounted; }
    const std::string& Error() const { return m_error; }
    const fs::path& Path() const { return m_dir.Path(); }

private:
    TempDir m_dir;
    bool m_mounted = false;
    std::string m_error;
};

// The calls of this process seen as another account (root can make that
// so): the files it makes are checked against that account, and it keeps
// the lock of its saves in a private folder of that account's.
class AsAccount : public FakeFiles {
public:
    explicit AsAccount(unsigned account);

private:
    TempDir m_runtime;
};

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& bytes);

// rows well-formed lines of cipher symbols, fieldLength symbols per field,
// CR LF after each; seed varies the symbols.
std::string ListBytes(int rows, int fieldLength, unsigned seed);

// Files in directory whose names start with prefix.
int CountFilesStartingWith(const fs::path& directory, const std::string& prefix);

const SymbolRing& Ring();

// Tables loaded from the given bytes (through a scratch file in directory).
std::unique_ptr<EntryTables> LoadedTables(const fs::path& directory, const std::string& bytes);

}  // namespace FaultFiles
