#pragma once
// The rule every character key press in the four editable fields passes
// before anything else happens to it: insert, refuse with a message, or move
// on to the next field. A pure decision on one Windows-1252 code.

#include <string_view>

enum class EditField { Text1, Text3, Text4, Text5 };

struct KeyVerdict {
    enum class Kind { Pass, Refuse, NextField };
    Kind kind = Kind::Pass;
    std::string_view message;  // for Refuse; UTF-8, shown as it stands
};

inline constexpr std::string_view SpaceMessage = "Passwörter dürfen keine Leerzeichen enthalten.";
inline constexpr std::string_view SpecialMessage =
    "Bitte keine Sonderzeichen und Umlaute verwenden.";

KeyVerdict CheckKey(EditField field, int code);
// Whether a new-entry field can hold this Windows-1252 character: only the
// cipher's symbols come back from the list file as they were typed.
bool Storable(unsigned char code);
