#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "window/KeyRules.h"

using testsupport::Alphabet;
using Kind = KeyVerdict::Kind;

namespace {

const char* const Space = "Passwörter dürfen keine Leerzeichen enthalten.";
const char* const Special = "Bitte keine Sonderzeichen und Umlaute verwenden.";

const std::vector<EditField> AllFields = {EditField::Text1, EditField::Text3, EditField::Text4,
                                          EditField::Text5};

const char* Name(EditField field) {
    switch (field) {
        case EditField::Text1:
            return "Text1";
        case EditField::Text3:
            return "Text3";
        case EditField::Text4:
            return "Text4";
        case EditField::Text5:
            return "Text5";
    }
    return "?";
}

// The refused set of every field, and the umlauts refused in the program
// name field only.
const std::set<int> SpecialSet = {33, 34, 35,  36,  37,  39,  44,  59,  60,  61,  62,  91,  93,
                                  94, 96, 123, 124, 125, 126, 167, 176, 180, 181, 228, 246, 252};
const std::set<int> CapitalUmlauts = {196, 214, 220};

bool InAlphabet(int code) {
    return Alphabet().find(static_cast<char>(code)) != std::string::npos;
}

struct Expected {
    Kind kind;
    const char* message;  // nullptr: no message
};

// The rule in words: Backspace passes, Enter moves on, a space is refused
// with its own message, the special set with the other; the new-entry
// fields also refuse every character the cipher alphabet lacks (control
// codes 1 to 31 and DEL insert no character). A code outside 0 to 255 is
// no Windows-1252 character at all and is refused.
Expected ExpectedVerdict(EditField field, int code) {
    if (code == 8) return {Kind::Pass, nullptr};
    if (code == 13) return {Kind::NextField, nullptr};
    if (code == 32) return {Kind::Refuse, Space};
    if (code < 0 || code > 255) return {Kind::Refuse, Special};
    if (SpecialSet.count(code)) return {Kind::Refuse, Special};
    if (field == EditField::Text3 && CapitalUmlauts.count(code)) return {Kind::Refuse, Special};
    const bool character = code >= 33 && code != 127;
    if (field != EditField::Text1 && character && !InAlphabet(code)) return {Kind::Refuse, Special};
    return {Kind::Pass, nullptr};
}

void ExpectVerdict(EditField field, int code, Expected expected) {
    const KeyVerdict verdict = CheckKey(field, code);
    EXPECT_EQ(verdict.kind, expected.kind) << Name(field) << " code " << code;
    if (expected.message) {
        EXPECT_EQ(verdict.message, expected.message) << Name(field) << " code " << code;
    } else {
        EXPECT_TRUE(verdict.message.empty()) << Name(field) << " code " << code;
    }
}

// Types into a field as the window does: a refused key shows its message
// and inserts nothing; Enter moves on and inserts nothing.
struct Field {
    EditField field;
    std::string text;
    std::vector<std::string> messages;
    int nextField = 0;

    void Type(const std::string& keys) {
        for (char ch : keys) {
            const KeyVerdict verdict = CheckKey(field, static_cast<unsigned char>(ch));
            if (verdict.kind == Kind::Refuse) messages.emplace_back(verdict.message);
            if (verdict.kind == Kind::NextField) ++nextField;
            if (verdict.kind == Kind::Pass) text.push_back(ch);
        }
    }
};

}  // namespace

TEST(CheckKey, VerdictClassesPerField) {
    const Expected pass{Kind::Pass, nullptr};
    const Expected next{Kind::NextField, nullptr};
    const Expected space{Kind::Refuse, Space};
    const Expected special{Kind::Refuse, Special};
    struct Row {
        const char* what;
        int code;
        Expected text1, text3, text4, text5;
    };
    const std::vector<Row> rows = {
        {"Backspace", 8, pass, pass, pass, pass},
        {"Enter", 13, next, next, next, next},
        {"space", 32, space, space, space, space},
        {"#", '#', special, special, special, special},
        {"! (a symbol, but in the set)", '!', special, special, special, special},
        {"%", '%', special, special, special, special},
        {"~", '~', special, special, special, special},
        {"section sign", 167, special, special, special, special},
        {"a umlaut", 228, special, special, special, special},
        {"A umlaut", 196, pass, special, special, special},
        {"U umlaut", 220, pass, special, special, special},
        {"e acute, outside the alphabet", 233, pass, special, special, special},
        {"pound sign", 163, pass, special, special, special},
        {"inverted question mark", 191, pass, special, special, special},
        {"no-break space", 160, pass, special, special, special},
        {"a letter", 'a', pass, pass, pass, pass},
        {"a digit", '7', pass, pass, pass, pass},
        {"sharp s", 223, pass, pass, pass, pass},
        {"euro sign", 128, pass, pass, pass, pass},
        {"@", '@', pass, pass, pass, pass},
        {"backslash", '\\', pass, pass, pass, pass},
        {"&", '&', pass, pass, pass, pass},
        {"Ctrl+A (a control code)", 1, pass, pass, pass, pass},
        {"Esc (a control code)", 27, pass, pass, pass, pass},
        {"no code", 0, pass, pass, pass, pass},
        {"DEL", 127, pass, pass, pass, pass},
        {"a code past 255", 256, special, special, special, special},
        {"a negative code", -1, special, special, special, special},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExpectVerdict(EditField::Text1, row.code, row.text1);
        ExpectVerdict(EditField::Text3, row.code, row.text3);
        ExpectVerdict(EditField::Text4, row.code, row.text4);
        ExpectVerdict(EditField::Text5, row.code, row.text5);
    }
}

TEST(CheckKey, EveryCodeOfEveryField) {
    for (EditField field : AllFields) {
        for (int code = -2; code <= 300; ++code)
            ExpectVerdict(field, code, ExpectedVerdict(field, code));
    }
}

TEST(CheckKey, OnlyStorableCharactersReachTheNewEntryFields) {
    for (EditField field : {EditField::Text3, EditField::Text4, EditField::Text5}) {
        for (int code = 0; code <= 255; ++code) {
            if (code < 32 || code == 127) continue;
            if (CheckKey(field, code).kind == Kind::Pass) {
                EXPECT_TRUE(InAlphabet(code)) << Name(field) << " passes code " << code;
            }
        }
    }
    // And every symbol can be typed everywhere, but "!", which the set refuses.
    for (EditField field : AllFields) {
        for (char symbol : Alphabet()) {
            const int code = static_cast<unsigned char>(symbol);
            EXPECT_EQ(CheckKey(field, code).kind, symbol == '!' ? Kind::Refuse : Kind::Pass)
                << Name(field) << " code " << code;
        }
    }
}

TEST(CheckKey, TypingThroughTheRule) {
    Field password{EditField::Text5, {}, {}};
    password.Type("a b");
    EXPECT_EQ(password.text, "ab");
    EXPECT_EQ(password.messages, std::vector<std::string>{Space});

    for (EditField field : AllFields) {
        Field f{field, {}, {}};
        f.Type("x#y\r");
        EXPECT_EQ(f.text, "xy") << Name(field);
        EXPECT_EQ(f.messages, std::vector<std::string>{Special}) << Name(field);
        EXPECT_EQ(f.nextField, 1) << Name(field);
    }

    Field name{EditField::Text3, {}, {}};
    name.Type("M\xC4x\xDF\x80@\\");
    EXPECT_EQ(name.text, "Mx\xDF\x80@\\");
    EXPECT_EQ(name.messages.size(), 1u);
}
