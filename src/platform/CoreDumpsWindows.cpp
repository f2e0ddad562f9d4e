#include <aclapi.h>
#include <windows.h>

#include <vector>

#include "platform/CoreDumps.h"
#include "platform/WindowsAccount.h"

namespace platform {

namespace {

// What other processes of the user may still do with this one: wait for
// it, ask its name and state, and end it (the task manager does all three).
// Reading or writing its memory, starting a thread in it or taking its
// handles is not among them, so that a debugger or a dumping tool of the
// same user cannot get at the deciphered list.
constexpr DWORD OthersMay = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE;

std::vector<BYTE> OwnerRights() {
    std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    if (!CreateWellKnownSid(WinCreatorOwnerRightsSid, nullptr, sid.data(), &size)) return {};
    sid.resize(size);
    return sid;
}

// The process's access list: the user gets OthersMay, and so does the
// process's owner, which would otherwise keep the right to read and
// rewrite the list and so to let itself in again. Nobody else is named:
// only a holder of the debug privilege (an administrator) gets further.
bool KeepOthersOut() {
    std::vector<BYTE> user = UserOf(GetCurrentProcess());
    std::vector<BYTE> owner = OwnerRights();
    if (user.empty() || owner.empty()) return false;
    const DWORD size = static_cast<DWORD>(sizeof(ACL) + 2 * sizeof(ACCESS_ALLOWED_ACE) +
                                          user.size() + owner.size());
    std::vector<BYTE> buffer(size);
    const PACL acl = reinterpret_cast<PACL>(buffer.data());
    if (!InitializeAcl(acl, size, ACL_REVISION) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, OthersMay, user.data()) ||
        !AddAccessAllowedAce(acl, ACL_REVISION, OthersMay, owner.data()))
        return false;
    return SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                           nullptr, acl, nullptr) == ERROR_SUCCESS;
}

}  // namespace

bool ForbidCoreDumps() {
    // A crash goes to no error report: Windows Error Reporting would take
    // a dump of the process's memory along, and could keep it on disk.
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX);
    const bool noReport = (GetErrorMode() & SEM_NOGPFAULTERRORBOX) != 0;
    return KeepOthersOut() && noReport;
}

}  // namespace platform
