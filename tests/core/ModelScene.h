#pragma once
// A model over a list in a temporary directory, as the core tests drive it:
// the test plays the part of the text fields, keeping their text, inserting
// what the model lets through and reporting every changed text back. And
// the file-system doubles that the model tests share.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "FakeFiles.h"
#include "model/Form1Model.h"
#include "store/FileOps.h"

namespace modelscene {

using testsupport::Line;
using testsupport::TempDir;
using testsupport::WriteBytes;
using Outcome = Form1Model::Result::Outcome;

inline constexpr const char* FileName = "RegeditX.dll";

// "abc": the "a" is not counted, so the key is 98 + 99.
inline constexpr int Key197 = 197;
inline const std::string Stored = Line("Mailserver", "anna", "Tr0ub4dor&3", Key197) +
                                  Line("Bank", "", "k-4711/Z", Key197) +
                                  Line("Forum", "otto", "x\xDF\x80", Key197);

// The four fields as text controls: they insert a key the model does not
// suppress and tell the model every new text of a new-entry field.
struct Fields {
    explicit Fields(Form1Model& m) : model(m) {}

    Form1Model& model;
    std::string master;
    std::vector<std::string> messages;
    int nextField = 0;

    void Press(EditField field, std::string& text, std::optional<int> code, int column) {
        const Form1Model::KeyResult result = model.KeyPress(field, code, !text.empty());
        if (!result.message.empty()) messages.emplace_back(result.message);
        if (result.nextField) ++nextField;
        if (result.suppress) return;
        if (*code == 8) {
            if (!text.empty()) text.pop_back();
        } else if (*code >= 32) {
            text.push_back(static_cast<char>(*code));
        }
        if (column >= 0) model.NewEntryTextChanged(column, text);
    }
    void TypeMaster(const std::string& keys) {
        for (char ch : keys) Press(EditField::Text1, master, static_cast<unsigned char>(ch), -1);
    }
    // Types keys into an empty new-entry field; returns its text.
    std::string TypeNew(int column, const std::string& keys) {
        static constexpr EditField Columns[] = {EditField::Text3, EditField::Text4,
                                                EditField::Text5};
        std::string text;
        for (char ch : keys) Press(Columns[column], text, static_cast<unsigned char>(ch), column);
        return text;
    }
    Form1Model::Result Save(const std::string& name, const std::string& user,
                            const std::string& password) {
        const std::string n = TypeNew(0, name), u = TypeNew(1, user), p = TypeNew(2, password);
        return model.SaveEntry(n, u, p);
    }
};

inline std::vector<std::string> Names(const Form1Model& model) {
    std::vector<std::string> names;
    for (std::string_view name : model.Names()) names.emplace_back(name);
    return names;
}

// A list directory and a model over it, unlocked with "abc" when there is a list.
struct Scene {
    TempDir dir;
    std::filesystem::path path = dir / FileName;
    Form1Model model;
    Fields fields{model};

    explicit Scene(FileOps& ops = FileOps::System()) : model(dir / FileName, ops) {}
    void Unlock(const std::string& content, const std::string& password = "abc") {
        WriteBytes(path, content);
        fields.TypeMaster(password);
        const Form1Model::Result result = model.Unlock();
        ASSERT_EQ(result.outcome, Outcome::Done) << result.message;
    }
};

// Writes fail, as on a full disk, until the fake is healed.
inline void FillDisk(FakeFiles& ops) {
    ops.Fail(FakeFiles::Call::Write, ENOSPC);
}

}  // namespace modelscene
