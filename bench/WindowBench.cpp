// Unlocking as the user waits for it: from Text1 losing the focus to the
// 1,001 names shown in Combo1, beside the least the same job could cost (the
// core load plus filling a bare QComboBox with the same names in one addItems).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <memory>

#include "BenchFiles.h"
#include "cipher/Modul_Glo.h"
#include "store/Modul_Reg.h"
#include "window/Form1.h"

namespace fs = std::filesystem;

namespace {

void BM_WindowUnlock(benchmark::State& state) {
    BenchFiles::FullList fixture;
    Form1 window(fixture.list);
    window.show();
    window.activateWindow();  // without a window manager nobody else does
    if (!QTest::qWaitForWindowActive(&window)) state.SkipWithError("window not active");
    auto* text1 = window.findChild<QLineEdit*>("Text1");
    auto* combo1 = window.findChild<QComboBox*>("Combo1");
    auto* label8 = window.findChild<QWidget*>("Label8");
    for (auto _ : state) {
        state.PauseTiming();
        QTest::mouseClick(label8, Qt::LeftButton);  // change user: Locked again
        QTest::keyClicks(text1, "abc");
        state.ResumeTiming();
        combo1->setFocus(Qt::TabFocusReason);  // Text1 loses the focus: unlock
        if (combo1->count() != 1001 || !window.IsUnlocked()) state.SkipWithError("no unlock");
    }
}

void BM_CoreLoadAndBareCombo(benchmark::State& state) {
    BenchFiles::FullList fixture;
    auto tables = std::make_unique<EntryTables>();
    ListFile file(fixture.list);
    QComboBox combo;
    combo.show();
    for (auto _ : state) {
        combo.clear();
        file.Load(*tables, fixture.ring, 197);
        QStringList names;
        names.reserve(tables->LastRow() + 1);
        for (int r = 0; r <= tables->LastRow(); ++r) {
            const std::string_view name = tables->Name(r);
            names.append(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        }
        combo.addItems(names);
        if (combo.count() != 1001) state.SkipWithError("combo not filled");
    }
}

}  // namespace

BENCHMARK(BM_WindowUnlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CoreLoadAndBareCombo)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
