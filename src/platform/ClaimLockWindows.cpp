#include <windows.h>

#include <utility>

#include "platform/ClaimLock.h"
#include "platform/WindowsMessage.h"

namespace platform {

namespace {

HANDLE HandleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

bool IsLinkOrDirectory(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0;
}

}  // namespace

ClaimLock::Outcome ClaimLock::TryTake() {
    if (Holds()) return Outcome::Taken;
    // A link at the name is refused before it is opened: opened, it would
    // be removed with the claim.
    const DWORD attributes = GetFileAttributesW(m_path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        m_reason = WindowsMessage(ERROR_CANT_RESOLVE_FILENAME);
        return Outcome::CannotOpen;
    }
    // Shared with nobody: while this handle is open no other can be, which
    // is the lock, and a second start's open fails with a sharing
    // violation. The system closes the handle when the process ends, however
    // it ends, and removes the file with it. The file takes the access list
    // of its folder, which is the user's alone.
    const HANDLE handle = CreateFileW(
        m_path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) return Outcome::Held;
        m_reason = WindowsMessage(error);
        return Outcome::CannotOpen;
    }
    // A link planted between the look and the open was opened as itself,
    // never followed; it is no claim.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info) || IsLinkOrDirectory(info.dwFileAttributes)) {
        m_reason =
            WindowsMessage(IsLinkOrDirectory(info.dwFileAttributes) ? ERROR_CANT_RESOLVE_FILENAME
                                                                    : GetLastError());
        CloseHandle(handle);
        return Outcome::CannotOpen;
    }
    m_handle = reinterpret_cast<std::intptr_t>(handle);
    return Outcome::Taken;
}

void ClaimLock::Release() {
    if (!Holds()) return;
    // The file goes with the handle: the name is free at once.
    CloseHandle(HandleOf(m_handle));
    m_handle = NoHandle;
}

}  // namespace platform
