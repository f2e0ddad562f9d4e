#pragma once
// The system calls that a rewrite of the list file makes, behind one small
// interface, so that tests can make any one of them fail.

#include <cstddef>
#include <string>

class FileOps {
public:
    virtual ~FileOps() = default;

    // Creates a new, unique file from a template ending in "XXXXXX" (which is
    // replaced by the name chosen) with the given permission bits. Returns a
    // descriptor, or -1 with errno set.
    virtual int CreateTemp(std::string& pathTemplate, unsigned mode);
    // Writes some of the bytes; returns how many, or -1 with errno set.
    virtual long Write(int fd, const char* data, std::size_t size);
    virtual int Sync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const std::string& from, const std::string& to);
    virtual int SyncDirectory(const std::string& directory);
    virtual int Unlink(const std::string& path);

    // The real calls.
    static FileOps& System();
};
