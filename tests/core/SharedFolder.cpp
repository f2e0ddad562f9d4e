#include "SharedFolder.h"

#ifdef _WIN32
#include <windows.h>
// clang-format off
#include <aclapi.h>
// clang-format on
#else
#include <sys/stat.h>
#endif

namespace testsupport {

bool OpenToEverybody(const std::filesystem::path& folder) {
#ifdef _WIN32
    PACL old = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring name = folder.native();
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &old, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    BYTE everyone[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof everyone;
    CreateWellKnownSid(WinWorldSid, nullptr, everyone, &size);
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = FILE_ALL_ACCESS;
    access.grfAccessMode = GRANT_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(everyone);
    PACL opened = nullptr;
    bool done = SetEntriesInAclW(1, &access, old, &opened) == ERROR_SUCCESS &&
                SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                      nullptr, nullptr, opened, nullptr) == ERROR_SUCCESS;
    LocalFree(opened);
    LocalFree(descriptor);
    return done;
#else
    return ::chmod(folder.c_str(), 01777) == 0;
#endif
}

}  // namespace testsupport
