#pragma once
// Keeps the deciphered list and the master password out of crash dumps and
// away from debuggers of the same user: called first thing at start-up.

namespace platform {

// Switches off dumps of this process's memory at a crash and reading it by
// other processes of the same user: on Linux core files and ptrace or
// /proc/<pid>/mem; on Windows the error report's dump, and the process's
// access list lets other processes of the user only wait for it, ask its
// state and end it. false when a step failed; the program runs on, as it
// would have before.
bool ForbidCoreDumps();

}  // namespace platform
