#include "platform/OpenFileLimit.h"

namespace platform {

bool RaiseOpenFileLimit() {
    // Nothing to raise: the window's sockets and a save's files are kernel
    // handles, of which Windows allows a process millions, and the C
    // library's own table (files a save opens, a few at a time) grows by
    // itself up to its fixed most.
    return true;
}

}  // namespace platform
