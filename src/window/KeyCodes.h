#pragma once
// The Windows-1252 code that a key press delivers to an edit field, the way
// the keyboard rules expect it: the typed character's code, 8 for
// Backspace, 13 for Enter, 27 for Escape, 1 to 26 for Ctrl with a letter.
// Alt with a key is a command (Alt+S saves), never a character.

class QKeyEvent;

struct KeyCode {
    enum class Kind {
        None,         // no character (arrows, Delete, Shift, Tab...): no rule applies
        Code,         // code holds the character's code
        Unencodable,  // no Windows-1252 code (also several characters from one key)
        Command,      // Alt with a key: no code, and the field inserts nothing
    };
    Kind kind = Kind::None;
    int code = 0;
};

KeyCode KeyCodeOf(const QKeyEvent& event);
