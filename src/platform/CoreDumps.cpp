#include "platform/CoreDumps.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <sys/resource.h>

namespace platform {

bool ForbidCoreDumps() {
    bool ok = true;
#if defined(__linux__)
    // Not dumpable: no core file even where the core pattern pipes to a
    // handler (which ignores RLIMIT_CORE), and no ptrace by the same user.
    ok = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
#endif
    // Last, so that a limit of 0 shows that both steps have been taken.
    const rlimit none{0, 0};
    return ::setrlimit(RLIMIT_CORE, &none) == 0 && ok;
}

}  // namespace platform
