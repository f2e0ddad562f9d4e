#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "cipher/MasterKey.h"
#include "model/Form1Model.h"
#include "model/KeyRules.h"

namespace {

// The master field as a text control: it inserts what the window's model
// lets through (Backspace removes the last character, control codes insert
// nothing) and counts the keys refused as too long. With own, it is a field
// summed into a key of its own by the same rules, as the field that asks for
// the master password again before a new list is first written.
struct MasterField {
    Form1Model model{std::filesystem::path()};  // no list is read here
    MasterKey* own = nullptr;
    std::string text;
    int tooLong = 0;

    void Press(int code) {
        const Form1Model::KeyResult result =
            own != nullptr ? Form1Model::PressKey(EditField::Text1, code, !text.empty(), own)
                           : model.KeyPress(EditField::Text1, code, !text.empty());
        if (result.message == "Das Hauptpasswort ist zu lang.") ++tooLong;
        if (result.suppress) return;
        if (code == 8) {
            if (!text.empty()) text.pop_back();
        } else if (code >= 32) {
            text.push_back(static_cast<char>(code));
        }
    }
    void Type(const std::string& keys) {
        for (char ch : keys) Press(static_cast<unsigned char>(ch));
    }
    int Key() const { return own != nullptr ? own->Value() : model.MasterKeyValue(); }
};

struct SumCase {
    const char* what;
    std::string keys;  // Windows-1252 key codes, "\b" is Backspace, "\r" Enter
    int sum;
};

}  // namespace

TEST(MasterKey, SumsTheCodesTypedAfterTheFirstCharacter) {
    const std::vector<SumCase> cases = {
        {"nothing typed", "", 0},
        {"one character, then Enter", "a\r", 0},
        {"the first character is not counted", "abc\r", 98 + 99},
        {"Backspace counts 8 and keeps the removed code", "ab\bc", 98 + 8 + 99},
        {"the same visible text typed straight", "ac", 99},
        {"Backspace on an empty field counts nothing", "\b\ba", 0},
        {"after Backspace empties the field the next key is first again", "a\bb", 8},
        {"a refused character adds 0", "ab%", 98},
        {"#, a space and Enter add 0", "a#b \rc", 98 + 99},
        {"a space first: the next character is still first", " ab", 98},
        {"sharp s and euro sign count their codes", "x\xDF\x80", 223 + 128},
        {"an umlaut passes in this field and counts", "x\xC4\xE4", 196},
        {"control codes other than Backspace and Enter count", "x\x01\x16", 1 + 22},
    };
    for (const SumCase& c : cases) {
        for (const bool ownKey : {false, true}) {
            MasterKey key;
            MasterField field;
            if (ownKey) field.own = &key;
            field.Type(c.keys);
            EXPECT_EQ(field.Key(), c.sum) << c.what << (ownKey ? ", own key" : "");
            EXPECT_EQ(field.tooLong, 0) << c.what << (ownKey ? ", own key" : "");
            // A field with a key of its own leaves the model's alone.
            if (ownKey) {
                EXPECT_EQ(field.model.MasterKeyValue(), 0) << c.what;
            }
        }
    }
}

TEST(MasterKey, AChangeOfUserStartsANewSum) {
    MasterField field;
    field.Type("abc");
    ASSERT_EQ(field.Key(), 197);
    ASSERT_EQ(field.model.ChangeUser().outcome, Form1Model::Result::Outcome::Done);
    EXPECT_EQ(field.Key(), 0);
    field.text.clear();
    field.Type("abc");
    EXPECT_EQ(field.Key(), 197);
}

namespace {

void RefusesPastTheLimit(MasterField& field) {
    // 80 times "z" after the uncounted first key: 9760; "C" (67) reaches 9827.
    field.Type("a" + std::string(80, 'z') + "C");
    ASSERT_EQ(field.Key(), 9827);
    ASSERT_EQ(field.tooLong, 0);
    const std::string shown = field.text;

    field.Press('a');
    EXPECT_EQ(field.tooLong, 1);
    EXPECT_EQ(field.Key(), 9827);
    EXPECT_EQ(field.text, shown);

    field.Press('\b');  // 8 more would pass the limit too
    EXPECT_EQ(field.tooLong, 2);
    EXPECT_EQ(field.Key(), 9827);

    field.Press('%');  // refused by the rule: adds 0, not too long
    field.Press('\r');
    EXPECT_EQ(field.tooLong, 2);
    EXPECT_EQ(field.Key(), 9827);
}

}  // namespace

TEST(MasterKey, RefusesACodeThatWouldPassTheLimitAndAddsNothing) {
    for (const bool ownKey : {false, true}) {
        SCOPED_TRACE(ownKey ? "own key" : "the model's key");
        MasterKey key;
        MasterField field;
        if (ownKey) field.own = &key;
        RefusesPastTheLimit(field);
    }
}

TEST(MasterKey, LimitBoundaries) {
    struct Case {
        int start;  // reached with accepted presses
        int code;
        bool fieldHadText;
        MasterKey::Press expected;
        int value;
    };
    const std::vector<Case> cases = {
        {9700, 127, true, MasterKey::Press::Accepted, 9827},
        {9700, 128, true, MasterKey::Press::TooLong, 9700},
        {9827, 1, true, MasterKey::Press::TooLong, 9827},
        {9827, 0, true, MasterKey::Press::Accepted, 9827},
        {9827, 255, false, MasterKey::Press::Accepted, 9827},  // first character: not summed
        {0, 9827, true, MasterKey::Press::Accepted, 9827},
        {0, 9828, true, MasterKey::Press::TooLong, 0},
        {1, INT_MAX, true, MasterKey::Press::TooLong, 1},
        {5, -3, true, MasterKey::Press::Accepted, 5},  // no code: nothing added
    };
    for (const Case& c : cases) {
        MasterKey key;
        for (int left = c.start; left > 0; left -= std::min(left, 255)) {
            ASSERT_EQ(key.OnKeyPress(std::min(left, 255), true), MasterKey::Press::Accepted);
        }
        ASSERT_EQ(key.Value(), c.start);
        EXPECT_EQ(key.OnKeyPress(c.code, c.fieldHadText), c.expected) << c.start << " + " << c.code;
        EXPECT_EQ(key.Value(), c.value) << c.start << " + " << c.code;
    }
}
