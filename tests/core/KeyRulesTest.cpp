/*
 * Checks CheckKey, the key rule that decides for each edit field and key code whether a key
 * passes, moves to the next field or is refused with a message. It is checked first against a
 * table of chosen codes, then against every code from 0 to 255 worked out from hand-written sets,
 * then against the storable alphabet, and last by typing strings through Form1Model::KeyPress.
 * Text1 is the master field, and Text3 to Text5 are the new-entry fields, which share one rule.
 * The helpers name fields in failure output and compare each verdict's kind and message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "model/Form1Model.h"
#include "model/KeyRules.h"

using testsupport::Alphabet;
using Kind = KeyVerdict::Kind;

namespace {

// These are the two refusal messages a verdict can carry; they must match CheckKey's text byte for
// byte.
const char* const Space = "Passwörter dürfen keine Leerzeichen enthalten.";
const char* const Special = "Bitte keine Sonderzeichen und Umlaute verwenden.";

// These are the four fields CheckKey is asked about.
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
    // This is reached only for a value outside the four enumerators.
    return "?";
}

bool InAlphabet(int code) {
    // Narrowing to char lets codes 128 to 255 match the high bytes in the alphabet string.
    return Alphabet().find(static_cast<char>(code)) != std::string::npos;
}

// Worked out by hand from the rule in words. The master field refuses the
// space and these characters, and passes every other code from 0 to 255:
// ! " # $ % ' , ; < = > [ ] ^ ` { | } ~ § ° ´ µ ä ö ü
const std::string MasterRefuses = "!\"#$%',;<=>[]^`{|}~\xA7\xB0\xB4\xB5\xE4\xF6\xFC";
// A new-entry field passes only these characters (the alphabet without "!",
// which the set above refuses); of the codes that insert no character, it
// passes the control codes and DEL, moves on at Enter and refuses the space.
const std::string NewEntryPasses =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz&()*+-./:?@\\_\xDF\x80";

struct Expected {
    Kind kind;
    const char* message;  // nullptr: no message
};

void ExpectVerdict(EditField field, int code, Expected expected) {
    const KeyVerdict verdict = CheckKey(field, code);
    EXPECT_EQ(verdict.kind, expected.kind) << Name(field) << " code " << code;
    // A null expected message means the verdict must carry an empty one.
    if (expected.message) {
        EXPECT_EQ(verdict.message, expected.message) << Name(field) << " code " << code;
    } else {
        EXPECT_TRUE(verdict.message.empty()) << Name(field) << " code " << code;
    }
}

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
    // Rows where Text1 passes and the other fields refuse show where the master rule is wider than
    // the new-entry rule.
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
        // SCOPED_TRACE adds the row's description to any failure reported inside the loop body.
        SCOPED_TRACE(row.what);
        ExpectVerdict(EditField::Text1, row.code, row.text1);
        ExpectVerdict(EditField::Text3, row.code, row.text3);
        ExpectVerdict(EditField::Text4, row.code, row.text4);
        ExpectVerdict(EditField::Text5, row.code, row.text5);
    }
}

TEST(CheckKey, EveryCodeOfEveryField) {
    const Expected pass{Kind::Pass, nullptr};
    const Expected next{Kind::NextField, nullptr};
    const Expected space{Kind::Refuse, Space};
    const Expected special{Kind::Refuse, Special};
    auto in = [](const std::string& set, int code) {
        return set.find(static_cast<char>(code)) != std::string::npos;
    };
    for (int code = 0; code <= 255; ++code) {
        // Control codes and DEL pass in new-entry fields though NewEntryPasses does not hold them.
        const bool insertsNothing = code < 32 || code == 127;
        // Enter is tested before the space and the sets, so code 13 moves on in every field even
        // though it is a control code.
        const Expected master = code == 13                ? next
                                : code == 32              ? space
                                : in(MasterRefuses, code) ? special
                                                          : pass;
        const Expected newEntry = code == 13                                   ? next
                                  : code == 32                                 ? space
                                  : insertsNothing || in(NewEntryPasses, code) ? pass
                                                                               : special;
        ExpectVerdict(EditField::Text1, code, master);
        for (EditField field : {EditField::Text3, EditField::Text4, EditField::Text5})
            ExpectVerdict(field, code, newEntry);
    }
    // No Windows-1252 character at all.
    for (EditField field : AllFields) {
        // Codes below 0 or above 255 are refused as special characters in every field.
        for (int code : {-2, -1, 256, 300, 0x20AC}) ExpectVerdict(field, code, special);
    }
}

TEST(CheckKey, OnlyStorableCharactersReachTheNewEntryFields) {
    for (EditField field : {EditField::Text3, EditField::Text4, EditField::Text5}) {
        for (int code = 0; code <= 255; ++code) {
            if (code < 32 || code == 127) continue;
            // Every insertable code that a new-entry field passes must be in the storable
            // alphabet.
            if (CheckKey(field, code).kind == Kind::Pass) {
                EXPECT_TRUE(InAlphabet(code)) << Name(field) << " passes code " << code;
            }
        }
    }
    // And every symbol can be typed everywhere, but "!", which the set refuses.
    for (EditField field : AllFields) {
        for (char symbol : Alphabet()) {
            const int code = static_cast<unsigned char>(symbol);
            // "!" is in the alphabet but refused, because MasterRefuses holds it too.
            EXPECT_EQ(CheckKey(field, code).kind, symbol == '!' ? Kind::Refuse : Kind::Pass)
                << Name(field) << " code " << code;
        }
    }
}

// Typing through the window's model: a refused key shows its message and
// inserts nothing; Enter moves on and inserts nothing.
TEST(CheckKey, TypingThroughTheRule) {
    struct Typed {
        std::string text;
        std::vector<std::string> messages;
        int nextField = 0;
    };
    auto type = [](EditField field, const std::string& keys) {
        Form1Model model{std::filesystem::path()};  // no list is read here
        Typed typed;
        for (char ch : keys) {
            const Form1Model::KeyResult result =
                model.KeyPress(field, static_cast<unsigned char>(ch), !typed.text.empty());
            if (!result.message.empty()) typed.messages.emplace_back(result.message);
            if (result.nextField) ++typed.nextField;
            // Only unsuppressed keys reach the text, so refused keys and Enter add nothing.
            if (!result.suppress) typed.text.push_back(ch);
        }
        return typed;
    };

    const Typed password = type(EditField::Text5, "a b");
    EXPECT_EQ(password.text, "ab");
    EXPECT_EQ(password.messages, std::vector<std::string>{Space});

    for (EditField field : AllFields) {
        // "#" is refused and "\r" moves on in every field, leaving "xy", one message and one move.
        const Typed typed = type(field, "x#y\r");
        EXPECT_EQ(typed.text, "xy") << Name(field);
        EXPECT_EQ(typed.messages, std::vector<std::string>{Special}) << Name(field);
        EXPECT_EQ(typed.nextField, 1) << Name(field);
    }

    // Only \xC4, the A umlaut of the table, is refused in Text3; sharp s, the byte 128, "@" and
    // the backslash pass.
    const Typed name = type(EditField::Text3, "M\xC4x\xDF\x80@\\");
    EXPECT_EQ(name.text, "Mx\xDF\x80@\\");
    EXPECT_EQ(name.messages, std::vector<std::string>{Special});
}
