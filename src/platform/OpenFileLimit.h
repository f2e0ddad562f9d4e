#pragma once
// The number of files this process may have open at once.

namespace platform {

// Raises the soft limit of open files (RLIMIT_NOFILE) to the hard limit, so
// that a burst of descriptors (a save, the window's sockets, the display)
// does not meet the usual 1,024 when the system allows more. false when the
// limit could not be read or raised; the program runs on under the old one.
bool RaiseOpenFileLimit();

}  // namespace platform
