// What FileOps does alike on every system; FileOps.cpp and
// FileOpsWindows.cpp make the system's own calls.

#include <thread>

#include "store/FileOps.h"

std::chrono::steady_clock::time_point FileOps::Now() {
    return std::chrono::steady_clock::now();
}

void FileOps::Pause(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

FileOps& FileOps::System() {
    static FileOps ops;
    return ops;
}
