// What the platform tests do in a process of their own: a claim taken by
// another process, and a process whose memory is closed to others.
//
//   platform_probe claim PATH   exits with 0 when it took the claim (and
//                               ends holding it, without giving it up), 1
//                               when another holds it, 2 when it failed
//   platform_probe coredumps    exits with 0 when dumps are off and the
//                               memory closed, 1 when the call said it
//                               failed, 3 when it said done but is not
//
// 4 for wrong arguments. The reasons go to stderr.

#ifdef _WIN32
#include <aclapi.h>
#include <windows.h>
#else
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "platform/ClaimLock.h"
#include "platform/CoreDumps.h"
#include "store/Utf8Path.h"

namespace {

int Claim(const std::string& path) {
    platform::ClaimLock claim(Utf8Path::ToPath(path));
    switch (claim.TryTake()) {
        case platform::ClaimLock::Outcome::Taken:
            // Ends as a killed holder would: nothing of ours gives it up.
            std::_Exit(0);
        case platform::ClaimLock::Outcome::Held:
            return 1;
        default:
            std::cerr << "claim: " << claim.Reason() << '\n';
            return 2;
    }
}

#ifdef _WIN32

// Every entry of the process's access list allows no more than to wait for
// it, ask its state and end it.
bool MemoryClosed() {
    constexpr DWORD Allowed = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        std::cerr << "the access list cannot be read\n";
        return false;
    }
    // The user and the process's owner are named; no list would let
    // everybody in.
    bool closed = dacl != nullptr && dacl->AceCount > 0;
    if (!closed) std::cerr << "the access list is " << (dacl ? "empty" : "missing") << '\n';
    for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) {
            closed = false;
            break;
        }
        const DWORD mask = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header)->Mask;
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE && (mask & ~Allowed) != 0) {
            std::cerr << "entry " << i << " allows " << std::hex << mask << std::dec << '\n';
            closed = false;
        }
    }
    LocalFree(descriptor);
    const bool noReport = (GetErrorMode() & SEM_NOGPFAULTERRORBOX) != 0;
    if (!noReport) std::cerr << "a crash would still be reported\n";
    return closed && noReport;
}

#else

bool MemoryClosed() {
    const bool notDumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
    if (!notDumpable) std::cerr << "the process is still dumpable\n";
    rlimit core{};
    const bool noCore =
        ::getrlimit(RLIMIT_CORE, &core) == 0 && core.rlim_cur == 0 && core.rlim_max == 0;
    if (!noCore) std::cerr << "core files are still allowed\n";
    return notDumpable && noCore;
}

#endif

int CoreDumps() {
    if (!platform::ForbidCoreDumps()) {
        std::cerr << "ForbidCoreDumps failed\n";
        return 1;
    }
    return MemoryClosed() ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = ChildProcess::Arguments(argc, argv);
    if (arguments.size() == 2 && arguments[0] == "claim") return Claim(arguments[1]);
    if (arguments.size() == 1 && arguments[0] == "coredumps") return CoreDumps();
    std::cerr << "platform_probe claim PATH | coredumps\n";
    return 4;
}
