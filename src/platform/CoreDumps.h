#pragma once
// Keeps the deciphered list and the master password out of core files and
// away from debuggers of the same user: called first thing at start-up.

namespace platform {

// Switches off core dumps of this process and attaching to it by other
// processes of the same user (ptrace, /proc/<pid>/mem). false when either
// could not be switched off; the program runs on, as it would have before.
bool ForbidCoreDumps();

}  // namespace platform
