#pragma once
// The one fake file system of the tests: the real calls, any of which can be
// made to fail (every time, on one path, a number of times, or as the nth
// call of all), reads and writes that move only a few bytes at a time, the
// account and the environment seen otherwise, and a clock that waits take no
// time from.

#include <chrono>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/FileOps.h"

class FakeFiles : public FileOps {
public:
    enum class Call {
        OpenForReading,
        FileStatus,
        Read,
        PathStatus,
        LinkStatus,
        ReadLink,
        MakeDirectory,
        ChangeMode,
        CreateTemp,
        ChangeOwner,
        OpenLockFile,
        TryLock,
        Write,
        SetModified,
        Sync,
        Close,
        Rename,
        SyncDirectory,
        Unlink,
    };
    static const char* Name(Call call);

    // Every call of this kind fails with error from now on: on path only
    // where one is given, after the first `after` such calls, and `times`
    // times at most (-1: for good).
    void Fail(Call call, int error, std::string path = {}, int after = 0, int times = -1);
    // The nth call of all from now on (from 1) fails with what errorFor gives.
    void FailNth(int n, int (*errorFor)(Call));
    // No call fails any more.
    void Heal();

    // Every call made, in order, and how many of one kind.
    std::vector<Call> calls;
    int Count(Call call) const;
    // Every byte written, in order.
    std::string written;
    // Reads and writes move at most this many bytes at a time.
    std::size_t readChunk = std::numeric_limits<std::size_t>::max();
    std::size_t writeChunk = std::numeric_limits<std::size_t>::max();

    // The account the files belong to, where set; environment variables
    // that read otherwise (nothing: unset).
    std::optional<unsigned> account;
    std::map<std::string, std::optional<std::string>> environment;
    std::optional<std::string> accountHome;

    // Waits move this clock on at once instead of taking time.
    bool fastClock = false;
    int pauses = 0;
    // The time of day, where set; and times every file reports as its
    // modification and status-change time, where set: a file system whose
    // clock tells no change from the next. Or the status-change time alone:
    // changes all made within one tick of the kernel's clock.
    std::optional<std::int64_t> wallClockNs;
    std::optional<std::int64_t> frozenTimesNs;
    std::optional<std::int64_t> frozenChangeNs;

    int OpenForReading(const std::string& path) override;
    int FileStatus(int fd, FileInfo& info) override;
    long Read(int fd, char* data, std::size_t size) override;
    int PathStatus(const std::string& path, FileInfo& info) override;
    int LinkStatus(const std::string& path, FileInfo& info) override;
    int ReadLink(const std::string& path, std::string& target) override;
    int MakeDirectory(const std::string& path, unsigned mode) override;
    int ChangeMode(const std::string& path, unsigned mode) override;
    std::optional<std::string> Environment(const std::string& name) override;
    std::string AccountHome() override;
    unsigned AccountId() override;
    int CreateTemp(std::string& pathTemplate, unsigned mode) override;
    int ChangeOwner(int fd, unsigned owner, unsigned group) override;
    int OpenLockFile(const std::string& path) override;
    int TryLock(int fd) override;
    long Write(int fd, const char* data, std::size_t size) override;
    int SetModified(int fd, std::int64_t modifiedNs) override;
    int Sync(int fd) override;
    int Close(int fd) override;
    int Rename(const std::string& from, const std::string& to) override;
    int SyncDirectory(const std::string& directory) override;
    int Unlink(const std::string& path) override;
    std::chrono::steady_clock::time_point Now() override;
    void Pause(std::chrono::milliseconds duration) override;
    std::int64_t WallClockNs() override;

private:
    // A status call's result, with the times frozen where they are.
    int Frozen(int status, FileInfo& info) const;

    struct Rule {
        Call call;
        int error;
        std::string path;
        int after;
        int times;
    };
    // Notes the call; true (errno set) where it is to fail.
    bool Fails(Call call, const std::string& path = {});

    std::vector<Rule> m_rules;
    int m_failNth = 0;
    int (*m_errorFor)(Call) = nullptr;
    std::chrono::steady_clock::time_point m_now = std::chrono::steady_clock::now();
};
