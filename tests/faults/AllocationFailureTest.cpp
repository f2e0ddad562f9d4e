// Memory that runs out in the middle of an unlock, a save or a delete, at
// every allocation in turn: the model reports it as a failure and stays
// usable. The next unlock or save works, and nothing is written twice or
// lost.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "FailingAllocation.h"
#include "FaultFiles.h"
#include "model/Form1Model.h"

using namespace FaultFiles;
using Outcome = Form1Model::Result::Outcome;

namespace {

constexpr int Key = 197;  // "abc"

void TypeMaster(Form1Model& model) {
    bool hadText = false;
    for (char ch : std::string("abc")) {
        model.KeyPress(EditField::Text1, static_cast<unsigned char>(ch), hadText);
        hadText = true;
    }
}

void TypeEntry(Form1Model& model, const std::string& name) {
    for (int column = 0; column < EntryTables::Columns; ++column)
        for (std::size_t n = 1; n <= name.size(); ++n)
            model.NewEntryTextChanged(column, name.substr(0, n));
}

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The line the list file holds for an entry typed as name in all three fields.
std::string LineOf(const std::string& name) {
    std::string cipher;
    for (char ch : name) cipher += EncipherSymbol(Ring(), ch, Key);
    return cipher + "##" + cipher + "##" + cipher + "\r\n";
}

enum class Operation { Unlock, Save, Delete };

// Runs the operation with the nth allocation failing; false once the
// operation got through without reaching it.
bool FailingRun(Operation operation, int n) {
    TempDir home;
    const fs::path list = home.Path() / "RegeditX.dll";
    const std::string stored = LineOf("Alt") + LineOf("Bank") + LineOf("Forum");
    WriteFile(list, stored);
    Form1Model model(list);
    TypeMaster(model);
    if (operation != Operation::Unlock) {
        EXPECT_EQ(model.Unlock().outcome, Outcome::Done);
        TypeEntry(model, "Neu");
    }

    Form1Model::Result result;
    FailingAllocation::FailAt(n);
    EXPECT_NO_THROW({
        switch (operation) {
            case Operation::Unlock:
                result = model.Unlock();
                break;
            case Operation::Save:
                result = model.SaveEntry("Neu", "Neu", "Neu");
                break;
            case Operation::Delete:
                result = model.DeleteEntry(1);
                break;
        }
    });
    const bool reached = FailingAllocation::Reached();
    FailingAllocation::FailAt(0);

    EXPECT_FALSE(model.Busy());
    if (reached && result.outcome != Outcome::Done) {
        EXPECT_NE(result.message, "");
        EXPECT_NE(result.message.find("Arbeitsspeicher"), std::string::npos) << result.message;
    }
    // Usable again: the operation (or what it left pending) goes through.
    std::string expected = stored;
    switch (operation) {
        case Operation::Unlock:
            if (model.CurrentState() != Form1Model::State::Unlocked) {
                EXPECT_EQ(model.Unlock().outcome, Outcome::Done);
            }
            EXPECT_EQ(model.Names().size(), 3u);
            break;
        case Operation::Save:
            expected += LineOf("Neu");
            if (result.outcome == Outcome::Refused) {
                TypeEntry(model, "Neu");
                EXPECT_EQ(model.SaveEntry("Neu", "Neu", "Neu").outcome, Outcome::Done);
            } else {
                EXPECT_TRUE(model.WriteUnwritten());
            }
            break;
        case Operation::Delete:
            expected = LineOf("Alt") + LineOf("Forum");
            if (result.outcome == Outcome::Refused || result.outcome == Outcome::Ignored) {
                EXPECT_EQ(model.DeleteEntry(1).outcome, Outcome::Done);
            } else {
                EXPECT_TRUE(model.WriteUnwritten());
            }
            break;
    }
    EXPECT_FALSE(model.Unwritten());
    EXPECT_EQ(ReadFile(list), expected);
    if (operation == Operation::Save) {
        EXPECT_EQ(Count(ReadFile(list), LineOf("Neu")), 1);
    }
    return reached;
}

}  // namespace

TEST(AllocationFailure, EveryAllocationOfAnUnlockSaveOrDeleteFailingInTurn) {
    for (Operation operation : {Operation::Unlock, Operation::Save, Operation::Delete}) {
        int n = 1;
        for (; n < 100000; ++n) {
            SCOPED_TRACE(testing::Message() << "operation " << static_cast<int>(operation)
                                            << ", allocation " << n << " fails");
            if (!FailingRun(operation, n)) break;
            if (HasFailure()) return;  // one report is enough
        }
        EXPECT_GT(n, 3) << "the operation allocated almost nothing: is the fault armed?";
        std::cout << "operation " << static_cast<int>(operation) << ": " << n - 1
                  << " allocations failed in turn\n";
    }
}
