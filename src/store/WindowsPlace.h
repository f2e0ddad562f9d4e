#pragma once
// Where the list lives on Windows. WinDir names the system's Windows folder
// there, which a program that is not elevated may not write to: the list
// lives in the user's local application data instead, unless WinDir was set
// to another folder on purpose. An old list in the Windows folder (or the
// copy that the system's file virtualization kept for an old 32-bit
// program) is copied there once, read and never changed.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "store/FileOps.h"

namespace WindowsPlace {

// The list's path on Windows: WinDir's folder, where it is set and names
// another folder than the system's Windows folder; else
// %LOCALAPPDATA%\Riegelkammer\RegeditX.dll. Nothing elsewhere (where ops
// knows no Windows folder).
std::optional<std::filesystem::path> ListPath(FileOps& ops);

// What became of an old list when the program started.
struct TakeOver {
    enum class Outcome {
        Nothing,  // no old list, or the list is there already
        Copied,   // the old list was copied to the list's place
        Failed,   // there is an old list, but it could not be copied
    };
    Outcome outcome = Outcome::Nothing;
    std::filesystem::path from;  // the old list
    std::filesystem::path to;    // the list's place
    std::string message;         // to tell the user, UTF-8; empty for Nothing
};

// Where list is the list's own place in the local application data and
// holds no list yet: copies the old list there, the virtualized copy
// (%LOCALAPPDATA%\VirtualStore\Windows\RegeditX.dll) rather than the one
// in the Windows folder, since that is what the old program read. Once:
// from then on the list is there. pump runs while it waits for a save.
TakeOver TakeOverOldList(FileOps& ops, const std::filesystem::path& list,
                         const std::function<void()>& pump = {});

}  // namespace WindowsPlace
