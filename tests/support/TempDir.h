#pragma once
// A fresh folder below the system's temporary folder, removed with all it
// holds when this goes.

#include <filesystem>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    // The names of what the folder holds, sorted.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path m_path;
};
