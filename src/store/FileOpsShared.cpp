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

std::int64_t FileOps::WallClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

FileOps& FileOps::System() {
    static FileOps ops;
    return ops;
}
