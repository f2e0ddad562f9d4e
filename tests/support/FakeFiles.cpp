#include "FakeFiles.h"

#include <algorithm>
#include <cerrno>

const char* FakeFiles::Name(Call call) {
    switch (call) {
        case Call::OpenForReading:
            return "OpenForReading";
        case Call::FileStatus:
            return "FileStatus";
        case Call::Read:
            return "Read";
        case Call::PathStatus:
            return "PathStatus";
        case Call::LinkStatus:
            return "LinkStatus";
        case Call::ReadLink:
            return "ReadLink";
        case Call::MakeDirectory:
            return "MakeDirectory";
        case Call::ChangeMode:
            return "ChangeMode";
        case Call::CreateTemp:
            return "CreateTemp";
        case Call::ChangeOwner:
            return "ChangeOwner";
        case Call::OpenLockFile:
            return "OpenLockFile";
        case Call::TryLock:
            return "TryLock";
        case Call::Write:
            return "Write";
        case Call::SetModified:
            return "SetModified";
        case Call::Sync:
            return "Sync";
        case Call::Close:
            return "Close";
        case Call::Rename:
            return "Rename";
        case Call::SyncDirectory:
            return "SyncDirectory";
        case Call::Unlink:
            return "Unlink";
    }
    return "?";
}

void FakeFiles::Fail(Call call, int error, std::string path, int after, int times) {
    m_rules.push_back({call, error, std::move(path), after, times});
}

void FakeFiles::FailNth(int n, int (*errorFor)(Call)) {
    m_failNth = static_cast<int>(calls.size()) + n;
    m_errorFor = errorFor;
}

void FakeFiles::Heal() {
    m_rules.clear();
    m_failNth = 0;
}

int FakeFiles::Count(Call call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

bool FakeFiles::Fails(Call call, const std::string& path) {
    calls.push_back(call);
    if (m_failNth > 0 && static_cast<int>(calls.size()) == m_failNth) {
        errno = m_errorFor(call);
        return true;
    }
    for (Rule& rule : m_rules) {
        if (rule.call != call || (!rule.path.empty() && rule.path != path)) continue;
        if (rule.after > 0) {
            --rule.after;
            continue;
        }
        if (rule.times == 0) continue;
        if (rule.times > 0) --rule.times;
        errno = rule.error;
        return true;
    }
    return false;
}

int FakeFiles::Frozen(int status, FileInfo& info) const {
    if (status == 0 && frozenTimesNs) info.modifiedNs = info.changedNs = *frozenTimesNs;
    if (status == 0 && !frozenTimesNs && frozenChangeNs) info.changedNs = *frozenChangeNs;
    return status;
}

int FakeFiles::OpenForReading(const std::string& path) {
    return Fails(Call::OpenForReading, path) ? -1 : FileOps::OpenForReading(path);
}
int FakeFiles::FileStatus(int fd, FileInfo& info) {
    return Fails(Call::FileStatus) ? -1 : Frozen(FileOps::FileStatus(fd, info), info);
}
long FakeFiles::Read(int fd, char* data, std::size_t size) {
    return Fails(Call::Read) ? -1 : FileOps::Read(fd, data, std::min(size, readChunk));
}
int FakeFiles::PathStatus(const std::string& path, FileInfo& info) {
    return Fails(Call::PathStatus, path) ? -1 : Frozen(FileOps::PathStatus(path, info), info);
}
int FakeFiles::LinkStatus(const std::string& path, FileInfo& info) {
    return Fails(Call::LinkStatus, path) ? -1 : Frozen(FileOps::LinkStatus(path, info), info);
}
int FakeFiles::ReadLink(const std::string& path, std::string& target) {
    return Fails(Call::ReadLink, path) ? -1 : FileOps::ReadLink(path, target);
}
int FakeFiles::MakeDirectory(const std::string& path, unsigned mode) {
    return Fails(Call::MakeDirectory, path) ? -1 : FileOps::MakeDirectory(path, mode);
}
int FakeFiles::ChangeMode(const std::string& path, unsigned mode) {
    return Fails(Call::ChangeMode, path) ? -1 : FileOps::ChangeMode(path, mode);
}
std::optional<std::string> FakeFiles::Environment(const std::string& name) {
    if (const auto found = environment.find(name); found != environment.end()) return found->second;
    return FileOps::Environment(name);
}
std::string FakeFiles::AccountHome() {
    return accountHome ? *accountHome : FileOps::AccountHome();
}
unsigned FakeFiles::AccountId() {
    return account ? *account : FileOps::AccountId();
}
int FakeFiles::CreateTemp(std::string& pathTemplate, unsigned mode) {
    return Fails(Call::CreateTemp, pathTemplate) ? -1 : FileOps::CreateTemp(pathTemplate, mode);
}
int FakeFiles::ChangeOwner(int fd, unsigned owner, unsigned group) {
    return Fails(Call::ChangeOwner) ? -1 : FileOps::ChangeOwner(fd, owner, group);
}
int FakeFiles::OpenLockFile(const std::string& path) {
    return Fails(Call::OpenLockFile, path) ? -1 : FileOps::OpenLockFile(path);
}
int FakeFiles::TryLock(int fd) {
    return Fails(Call::TryLock) ? -1 : FileOps::TryLock(fd);
}
long FakeFiles::Write(int fd, const char* data, std::size_t size) {
    if (Fails(Call::Write)) return -1;
    const long n = FileOps::Write(fd, data, std::min(size, writeChunk));
    if (n > 0) written.append(data, static_cast<std::size_t>(n));
    return n;
}
int FakeFiles::SetModified(int fd, std::int64_t modifiedNs) {
    return Fails(Call::SetModified) ? -1 : FileOps::SetModified(fd, modifiedNs);
}
int FakeFiles::Sync(int fd) {
    return Fails(Call::Sync) ? -1 : FileOps::Sync(fd);
}
int FakeFiles::Close(int fd) {
    if (Fails(Call::Close)) {
        // A failed close still lets the descriptor go, as on Linux.
        const int error = errno;
        FileOps::Close(fd);
        errno = error;
        return -1;
    }
    return FileOps::Close(fd);
}
int FakeFiles::Rename(const std::string& from, const std::string& to) {
    return Fails(Call::Rename, to) ? -1 : FileOps::Rename(from, to);
}
int FakeFiles::SyncDirectory(const std::string& directory) {
    return Fails(Call::SyncDirectory, directory) ? -1 : FileOps::SyncDirectory(directory);
}
int FakeFiles::Unlink(const std::string& path) {
    return Fails(Call::Unlink, path) ? -1 : FileOps::Unlink(path);
}
std::chrono::steady_clock::time_point FakeFiles::Now() {
    return fastClock ? m_now : FileOps::Now();
}
void FakeFiles::Pause(std::chrono::milliseconds duration) {
    ++pauses;
    if (!fastClock) return FileOps::Pause(duration);
    m_now += duration;
}

std::int64_t FakeFiles::WallClockNs() {
    return wallClockNs ? *wallClockNs : FileOps::WallClockNs();
}
