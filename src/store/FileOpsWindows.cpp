// The store's calls on Windows. Descriptors are the C library's numbers for
// the system's handles (_open_osfhandle), so that the store keeps passing
// ints; errors become the nearest errno (see ErrnoOf).

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "store/FileOps.h"
#include "store/SystemReason.h"
#include "store/Utf8Path.h"

namespace {

// A replace fails while any other handle to the list is open, even one
// that only looks at it (another window checking for changes): tried again
// for this long.
constexpr std::chrono::milliseconds ReplacePatience{1000};
constexpr std::chrono::milliseconds LongestPause{16};
// 100 ns ticks from 1601 to 1970.
constexpr std::int64_t EpochTicks = 116'444'736'000'000'000LL;

std::wstring Wide(const std::string& path) {
    return Utf8Path::ToPath(path).native();
}

std::string Narrow(const wchar_t* text) {
    return Utf8Path::ToText(std::filesystem::path(text));
}

int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_CANT_RESOLVE_FILENAME:
            return ELOOP;
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_NOT_READY:
            return EIO;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
            return EOPNOTSUPP;
        case ERROR_BUSY:
            return EBUSY;
        default:
            return WindowsErrorBase + static_cast<int>(error);
    }
}

int Fail(DWORD error) {
    errno = ErrnoOf(error);
    return -1;
}

int FailLast() {
    return Fail(GetLastError());
}

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// A descriptor for the handle; the handle is closed where there is none.
int DescriptorOf(HANDLE handle) {
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

std::int64_t NsOf(std::int64_t ticks) {
    return (ticks - EpochTicks) * 100;
}

std::int64_t NsOf(const FILETIME& time) {
    return NsOf(static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                          time.dwLowDateTime));
}

// ---- The account and access lists ----

std::vector<BYTE> CopyOf(PSID sid) {
    const DWORD length = GetLengthSid(sid);
    std::vector<BYTE> copy(length);
    CopySid(length, copy.data(), sid);
    return copy;
}

std::vector<BYTE> TokenSid(HANDLE token, TOKEN_INFORMATION_CLASS which) {
    DWORD size = 0;
    GetTokenInformation(token, which, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token, which, buffer.data(), size, &size)) return {};
    PSID sid = which == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                  : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
    return CopyOf(sid);
}

unsigned HashOf(PSID sid) {
    const auto* bytes = static_cast<const BYTE*>(sid);
    std::uint32_t hash = 2166136261u;
    for (DWORD i = 0; i < GetLengthSid(sid); ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// The user this process runs as, and whom the files it makes belong to: the
// user, or the Administrators group in an elevated process. Either is "us".
struct Account {
    std::vector<BYTE> user;
    std::vector<BYTE> owner;
    unsigned id = 1;  // never 0, which the store takes for root

    Account() {
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            user = TokenSid(token, TokenUser);
            owner = TokenSid(token, TokenOwner);
            CloseHandle(token);
        }
        if (!user.empty()) id = std::max(HashOf(user.data()), 1u);
    }
    bool Is(PSID sid) const {
        return (!user.empty() && EqualSid(sid, const_cast<BYTE*>(user.data()))) ||
               (!owner.empty() && EqualSid(sid, const_cast<BYTE*>(owner.data())));
    }
    // Another account's number: never ours, never root's.
    unsigned IdOf(PSID sid) const {
        if (Is(sid)) return id;
        const unsigned other = HashOf(sid);
        return other == id || other == 0 ? id + 1 : other;
    }
};

const Account& ThisAccount() {
    static const Account account;
    return account;
}

// Everybody, all users, all signed-in users: what these may do, anybody may.
bool Everybody(PSID sid) {
    static const std::vector<std::vector<BYTE>> broad = [] {
        std::vector<std::vector<BYTE>> sids;
        for (WELL_KNOWN_SID_TYPE type : {WinWorldSid, WinAuthenticatedUserSid, WinBuiltinUsersSid,
                                         WinInteractiveSid, WinBuiltinGuestsSid, WinAnonymousSid}) {
            BYTE sid[SECURITY_MAX_SID_SIZE];
            DWORD size = sizeof sid;
            if (CreateWellKnownSid(type, nullptr, sid, &size)) sids.push_back(CopyOf(sid));
        }
        return sids;
    }();
    for (const std::vector<BYTE>& known : broad) {
        if (EqualSid(sid, const_cast<BYTE*>(known.data()))) return true;
    }
    return false;
}

// The owner and the permission bits of the file, from its security.
void DescribeSecurity(HANDLE handle, FileOps::FileInfo& info) {
    const Account& account = ThisAccount();
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = GetSecurityInfo(handle, SE_FILE_OBJECT,
                                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                        &owner, nullptr, &dacl, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) {
        // Its owner may always read the security: it is somebody else's.
        // A file system that keeps none (FAT) lets anybody do anything.
        info.owner = error == ERROR_ACCESS_DENIED ? account.id + 1 : account.id;
        info.mode = error == ERROR_ACCESS_DENIED ? 0700 : 0777;
        return;
    }
    info.owner = owner != nullptr ? account.IdOf(owner) : account.id;
    unsigned others = 0;
    if (dacl == nullptr) {
        others = 077;  // no access list: nothing is kept from anybody
    } else {
        constexpr ACCESS_MASK Reading = GENERIC_ALL | GENERIC_READ | FILE_READ_DATA;
        constexpr ACCESS_MASK Writing =
            GENERIC_ALL | GENERIC_WRITE | FILE_WRITE_DATA | WRITE_DAC | WRITE_OWNER;
        for (DWORD i = 0; i < dacl->AceCount; ++i) {
            void* entry = nullptr;
            if (!GetAce(dacl, i, &entry)) continue;
            const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
            if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
                (allowed->Header.AceFlags & INHERIT_ONLY_ACE) != 0)
                continue;
            if (!Everybody(const_cast<DWORD*>(&allowed->SidStart))) continue;
            if (allowed->Mask & Reading) others |= 044;
            if (allowed->Mask & Writing) others |= 022;
        }
    }
    info.mode = 0700 | others;
    LocalFree(descriptor);
}

// An access list that lets the user alone in, not taken over from the
// folder: what 0600 and 0700 are on POSIX.
class Private {
public:
    explicit Private(bool folder) {
        const std::vector<BYTE>& user = ThisAccount().user;
        if (user.empty()) return;
        PSID sid = const_cast<BYTE*>(user.data());
        m_acl.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
        PACL acl = Acl();
        const DWORD inherit = folder ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0;
        m_ready = InitializeAcl(acl, static_cast<DWORD>(m_acl.size()), ACL_REVISION) &&
                  AddAccessAllowedAceEx(acl, ACL_REVISION, inherit, FILE_ALL_ACCESS, sid) &&
                  InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                  SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE) &&
                  SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
        m_attributes.nLength = sizeof m_attributes;
        m_attributes.lpSecurityDescriptor = &m_descriptor;
        m_attributes.bInheritHandle = FALSE;
    }
    // The attributes point into the object itself.
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;
    bool Ready() const { return m_ready; }
    PACL Acl() { return reinterpret_cast<PACL>(m_acl.data()); }
    PSECURITY_DESCRIPTOR Descriptor() { return &m_descriptor; }
    SECURITY_ATTRIBUTES* Attributes() { return &m_attributes; }

private:
    std::vector<BYTE> m_acl;
    SECURITY_DESCRIPTOR m_descriptor{};
    SECURITY_ATTRIBUTES m_attributes{};
    bool m_ready = false;
};

// ---- Status ----

bool IsSymbolicLink(HANDLE handle, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
           tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
}

int Status(HANDLE handle, FileOps::FileInfo& info) {
    using Kind = FileOps::FileInfo::Kind;
    info = {};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        info.kind = Kind::Other;  // a console, a pipe, a device
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION by{};
    if (!GetFileInformationByHandle(handle, &by)) return FailLast();
    info.kind = IsSymbolicLink(handle, by.dwFileAttributes)             ? Kind::SymbolicLink
                : (by.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::Directory
                                                                        : Kind::Regular;
    info.size = (static_cast<std::uint64_t>(by.nFileSizeHigh) << 32) | by.nFileSizeLow;
    info.device = by.dwVolumeSerialNumber;
    info.inode = (static_cast<std::uint64_t>(by.nFileIndexHigh) << 32) | by.nFileIndexLow;
    info.modifiedNs = NsOf(by.ftLastWriteTime);
    // The change time, which no program sets back as it can the write time.
    FILE_BASIC_INFO basic{};
    info.changedNs = GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)
                         ? NsOf(basic.ChangeTime.QuadPart)
                         : info.modifiedNs;
    DescribeSecurity(handle, info);
    return 0;
}

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle to look at what path names (the link itself, where follow is
// false); folders too.
HANDLE OpenToLook(const std::string& path, bool follow) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const std::wstring wide = Wide(path);
    HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL, ShareAll,
                                nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        // Not allowed to read its security: the attributes alone.
        handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                             flags, nullptr);
    }
    return handle;
}

int StatusOf(const std::string& path, bool follow, FileOps::FileInfo& info) {
    HANDLE handle = OpenToLook(path, follow);
    if (handle == INVALID_HANDLE_VALUE) return FailLast();
    const int result = Status(handle, info);
    const int error = errno;
    CloseHandle(handle);
    errno = error;
    return result;
}

// What a symbolic link's reparse data holds (ntifs.h, which MinGW's
// headers for programs leave out).
struct SymbolicLinkData {
    DWORD ReparseTag;
    WORD ReparseDataLength;
    WORD Reserved;
    WORD SubstituteNameOffset;
    WORD SubstituteNameLength;
    WORD PrintNameOffset;
    WORD PrintNameLength;
    DWORD Flags;
    WCHAR PathBuffer[1];
};

// Makes attempt (which returns the error, or ERROR_SUCCESS) until it gets
// through or fails for another reason than somebody else's handle, for
// about a second.
template <typename Attempt>
DWORD Patiently(FileOps& ops, Attempt&& attempt) {
    const auto deadline = ops.Now() + ReplacePatience;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const DWORD error = attempt();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
            ops.Now() >= deadline)
            return error;
        ops.Pause(pause);
        pause = std::min(pause * 2, LongestPause);
    }
}

std::wstring KnownFolder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

int FileOps::OpenForReading(const std::string& path) {
    const std::wstring wide = Wide(path);
    constexpr DWORD Flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING, Flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return FailLast();
    BY_HANDLE_FILE_INFORMATION by{};
    if (!GetFileInformationByHandle(handle, &by)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        return Fail(error);
    }
    if ((by.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        const bool link = IsSymbolicLink(handle, by.dwFileAttributes);
        CloseHandle(handle);
        if (link) {
            errno = ELOOP;  // as O_NOFOLLOW
            return -1;
        }
        // Another kind of reparse point (a file kept in the cloud, a
        // deduplicated one) is read through its driver: opened again, and
        // only if it is still the same file.
        handle = CreateFileW(wide.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return FailLast();
        BY_HANDLE_FILE_INFORMATION again{};
        if (!GetFileInformationByHandle(handle, &again) ||
            again.dwVolumeSerialNumber != by.dwVolumeSerialNumber ||
            again.nFileIndexHigh != by.nFileIndexHigh || again.nFileIndexLow != by.nFileIndexLow) {
            CloseHandle(handle);
            errno = EAGAIN;
            return -1;
        }
    }
    return DescriptorOf(handle);
}

int FileOps::FileStatus(int fd, FileInfo& info) {
    HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
    return Status(handle, info);
}

long FileOps::Read(int fd, char* data, std::size_t size) {
    DWORD got = 0;
    const DWORD most = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(HandleOf(fd), data, most, &got, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
        return Fail(error);
    }
    return static_cast<long>(got);
}

int FileOps::PathStatus(const std::string& path, FileInfo& info) {
    return StatusOf(path, true, info);
}

int FileOps::LinkStatus(const std::string& path, FileInfo& info) {
    return StatusOf(path, false, info);
}

int FileOps::ReadLink(const std::string& path, std::string& target) {
    HANDLE handle =
        CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return FailLast();
    std::vector<BYTE> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    const BOOL read = DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                      static_cast<DWORD>(buffer.size()), &got, nullptr);
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (!read) return Fail(error == ERROR_NOT_A_REPARSE_POINT ? ERROR_INVALID_PARAMETER : error);
    const auto* link = reinterpret_cast<const SymbolicLinkData*>(buffer.data());
    if (got < offsetof(SymbolicLinkData, PathBuffer) || link->ReparseTag != IO_REPARSE_TAG_SYMLINK)
        return Fail(ERROR_INVALID_PARAMETER);
    // The name as the link's maker wrote it; else the system's form of it.
    WORD offset = link->PrintNameOffset;
    WORD length = link->PrintNameLength;
    if (length == 0) {
        offset = link->SubstituteNameOffset;
        length = link->SubstituteNameLength;
    }
    const std::size_t end = offsetof(SymbolicLinkData, PathBuffer) + offset + length;
    if (end > got) return Fail(ERROR_INVALID_PARAMETER);
    std::wstring name(link->PathBuffer + offset / sizeof(WCHAR), length / sizeof(WCHAR));
    if (name.starts_with(L"\\??\\")) name.erase(0, 4);
    target = Narrow(name.c_str());
    return 0;
}

int FileOps::MakeDirectory(const std::string& path, unsigned mode) {
    Private alone(true);
    SECURITY_ATTRIBUTES* security =
        (mode & 077) == 0 && alone.Ready() ? alone.Attributes() : nullptr;
    if (!CreateDirectoryW(Wide(path).c_str(), security)) return FailLast();
    return 0;
}

int FileOps::ChangeMode(const std::string& path, unsigned mode) {
    // Only what the store asks for: the user's alone. Other modes have no
    // access list that would mean the same.
    if ((mode & 077) != 0) {
        errno = EINVAL;
        return -1;
    }
    FileInfo info;
    if (PathStatus(path, info) != 0) return -1;
    Private alone(info.kind == FileInfo::Kind::Directory);
    // SetFileSecurityW rather than SetNamedSecurityInfoW: this one is
    // needed alone, and Wine, which the tests run under, keeps only this.
    if (!alone.Ready() ||
        !SetFileSecurityW(Wide(path).c_str(), DACL_SECURITY_INFORMATION, alone.Descriptor()))
        return FailLast();
    return 0;
}

std::optional<std::string> FileOps::Environment(const std::string& name) {
    const std::wstring wide = Wide(name);
    std::wstring value(64, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length =
            GetEnvironmentVariableW(wide.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (length < value.size()) {
            value.resize(length);
            return Narrow(value.c_str());
        }
        value.resize(length);  // the size it needs, its terminator included
    }
}

std::string FileOps::AccountHome() {
    return Narrow(KnownFolder(FOLDERID_Profile).c_str());
}

unsigned FileOps::AccountId() {
    return ThisAccount().id;
}

std::string FileOps::WindowsFolder() {
    // The system's, not the private copy a terminal server may give an old
    // program in its place.
    wchar_t folder[MAX_PATH + 1];
    const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return {};
    return Narrow(folder);
}

std::string FileOps::LocalAppData() {
    return Narrow(KnownFolder(FOLDERID_LocalAppData).c_str());
}

int FileOps::CreateTemp(std::string& pathTemplate, unsigned mode) {
    Private alone(false);
    SECURITY_ATTRIBUTES* security =
        (mode & 077) == 0 && alone.Ready() ? alone.Attributes() : nullptr;
    const bool pick = pathTemplate.ends_with("XXXXXX");
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (pick) {
            for (std::size_t i = pathTemplate.size() - 6; i < pathTemplate.size(); ++i)
                pathTemplate[i] = Letters[random() % (sizeof Letters - 1)];
        }
        // CREATE_NEW makes nothing where any name stands, a link included.
        HANDLE handle = CreateFileW(Wide(pathTemplate).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, security, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return DescriptorOf(handle);
        const DWORD error = GetLastError();
        if (!pick || error != ERROR_FILE_EXISTS) return Fail(error);
    }
    return Fail(ERROR_FILE_EXISTS);
}

int FileOps::ChangeOwner(int, unsigned, unsigned) {
    // Asked only of root (account 0), which no Windows account is.
    errno = EPERM;
    return -1;
}

int FileOps::OpenLockFile(const std::string& path) {
    Private alone(false);
    if (!alone.Ready()) return FailLast();
    const std::wstring wide = Wide(path);
    // Its last holder removes it while still holding it; until that holder
    // has closed it, it cannot be opened (Windows before 10 keeps the name
    // of a file being deleted until then). Not long: tried again.
    HANDLE handle = INVALID_HANDLE_VALUE;
    const DWORD error = Patiently(*this, [&] {
        handle =
            CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll, alone.Attributes(),
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        return handle != INVALID_HANDLE_VALUE ? ERROR_SUCCESS : GetLastError();
    });
    if (handle == INVALID_HANDLE_VALUE) return Fail(error);
    BY_HANDLE_FILE_INFORMATION by{};
    if (GetFileInformationByHandle(handle, &by) && IsSymbolicLink(handle, by.dwFileAttributes)) {
        CloseHandle(handle);
        errno = ELOOP;  // as O_NOFOLLOW
        return -1;
    }
    return DescriptorOf(handle);
}

int FileOps::TryLock(int fd) {
    OVERLAPPED from{};  // the first byte, which every holder locks
    if (LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &from))
        return 0;
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
        errno = EWOULDBLOCK;
        return -1;
    }
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) {
        errno = ENOLCK;  // a file system without locks
        return -1;
    }
    return Fail(error);
}

std::string FileOps::HostName() {
    wchar_t name[256] = {};
    DWORD size = 255;
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) return {};
    return Narrow(name);
}

long FileOps::ProcessId() {
    return static_cast<long>(GetCurrentProcessId());
}

bool FileOps::ProcessRuns(long pid) {
    if (pid <= 0) return false;
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                 static_cast<DWORD>(pid));
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return runs;
}

long FileOps::Write(int fd, const char* data, std::size_t size) {
    DWORD wrote = 0;
    const DWORD most = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!WriteFile(HandleOf(fd), data, most, &wrote, nullptr)) return FailLast();
    return static_cast<long>(wrote);
}

int FileOps::SetModified(int fd, std::int64_t modifiedNs) {
    const std::uint64_t ticks = static_cast<std::uint64_t>(modifiedNs / 100 + EpochTicks);
    FILETIME written;
    written.dwLowDateTime = static_cast<DWORD>(ticks);
    written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    if (!SetFileTime(HandleOf(fd), nullptr, nullptr, &written)) return FailLast();
    return 0;
}

int FileOps::Sync(int fd) {
    if (!FlushFileBuffers(HandleOf(fd))) return FailLast();
    return 0;
}

int FileOps::Close(int fd) {
    return _close(fd);
}

int FileOps::Rename(const std::string& from, const std::string& to) {
    const std::wstring source = Wide(from);
    const std::wstring target = Wide(to);
    const DWORD error = Patiently(*this, [&] {
        // Write-through: back only once the new name is on the disk, which
        // is what syncing the folder does elsewhere.
        return MoveFileExW(source.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   ? ERROR_SUCCESS
                   : GetLastError();
    });
    return error == ERROR_SUCCESS ? 0 : Fail(error);
}

int FileOps::SyncDirectory(const std::string&) {
    return 0;  // the rename wrote its folder through (MOVEFILE_WRITE_THROUGH)
}

int FileOps::Unlink(const std::string& path) {
    if (!DeleteFileW(Wide(path).c_str())) return FailLast();
    return 0;
}
