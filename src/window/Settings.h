#pragma once
// The user's settings, read once at start-up from riegelkammer/riegelkammer.conf
// in the user's configuration folder ($XDG_CONFIG_HOME, by default ~/.config).
// The file is only read, never written. A value that is not valid, a key the
// program does not know and a file that cannot be read are named in a
// warning on standard error; the default stands in for them.

#include <QString>
#include <chrono>

struct Settings {
    // Key: IdleLockSeconds. The window locks after this long without input; 0: never.
    std::chrono::seconds idleLock{300};
    // Key: ClipboardClearSeconds. A copied user name or password is taken off
    // the clipboard after this long, if it is still there.
    std::chrono::seconds clipboardClear{30};

    static QString FilePath();
    static Settings Load();
};
