// The X primary selection never gets a password: selecting text in the new
// password field, with the mouse or the keyboard, leaves it as it was. Runs
// on a real X server (Xvfb), since the offscreen platform has no primary
// selection at all; the same selections in the user name field, which is no
// password field, show that each of them would set it.

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "FormDriver.h"
#include "window/MessageBox.h"

namespace {

enum class Means {
    MouseDrag,
    DoubleClick,
    TripleClick,
    ShiftHome,
    ShiftLeft,
    CtrlShiftLeft,
    SelectAll,
    CopyKey,
    UndoOfADeletion
};

void Select(FormDriver& d, QLineEdit* field, Means means) {
    const int y = field->height() / 2;
    switch (means) {
        case Means::MouseDrag:
            QTest::mousePress(field, Qt::LeftButton, {}, QPoint(3, y));
            QTest::mouseMove(field, QPoint(field->width() - 3, y));
            QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(field->width() - 3, y));
            break;
        case Means::DoubleClick:
            // Qt Test's double click ends with the second press.
            QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(6, y));
            QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(6, y));
            break;
        case Means::TripleClick:
            QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(6, y));
            QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(6, y));
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, y));
            break;
        case Means::ShiftHome:
            d.Key(Qt::Key_Home, Qt::ShiftModifier);
            break;
        case Means::ShiftLeft:
            d.Key(Qt::Key_Left, Qt::ShiftModifier);
            d.Key(Qt::Key_Left, Qt::ShiftModifier);
            break;
        case Means::CtrlShiftLeft:
            d.Key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case Means::SelectAll:
            d.Key(Qt::Key_A, Qt::ControlModifier);
            break;
        case Means::CopyKey:
            d.Key(Qt::Key_Home, Qt::ShiftModifier);
            QGuiApplication::clipboard()->setText(QStringLiteral("vorher"), QClipboard::Selection);
            d.Key(Qt::Key_C, Qt::ControlModifier);
            break;
        case Means::UndoOfADeletion:
            d.Key(Qt::Key_Home, Qt::ShiftModifier);
            QGuiApplication::clipboard()->setText(QStringLiteral("vorher"), QClipboard::Selection);
            d.Key(Qt::Key_Delete);
            d.Key(Qt::Key_Z, Qt::ControlModifier);  // brings the text back, selected
            break;
    }
}

}  // namespace

Q_DECLARE_METATYPE(Means)

class PrimarySelectionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Without it, nothing here could fail.
        QVERIFY2(QGuiApplication::clipboard()->supportsSelection(),
                 "this test needs a platform with a primary selection (xcb)");
    }
    void init() {
        MessageBox::SetScripted(true);
        MessageBox::ClearHistory();
    }

    void selecting_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<Means>("means");
        QTest::addColumn<QString>("selected");
        const std::pair<Means, const char*> all[] = {
            {Means::MouseDrag, "mouse drag"},
            {Means::DoubleClick, "double click"},
            {Means::TripleClick, "triple click"},
            {Means::ShiftHome, "Shift+Home"},
            {Means::ShiftLeft, "Shift+Left twice"},
            {Means::CtrlShiftLeft, "Ctrl+Shift+Left"},
            {Means::SelectAll, "Ctrl+A"},
            {Means::CopyKey, "Shift+Home, Ctrl+C"},
            {Means::UndoOfADeletion, "Shift+Home, Delete, Ctrl+Z"},
        };
        for (const auto& [means, name] : all) {
            const QString selected =
                means == Means::ShiftLeft ? QStringLiteral("e1") : QStringLiteral("Geheime1");
            QTest::addRow("Text5, %s", name) << 5 << means << selected;
            QTest::addRow("Text4 (not a password), %s", name) << 4 << means << selected;
        }
    }
    void selecting() {
        QFETCH(int, field);
        QFETCH(Means, means);
        QFETCH(QString, selected);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        QLineEdit* edit = d.Text(field);
        d.Click(edit);
        QCOMPARE(QApplication::focusWidget(), edit);
        d.Type(QStringLiteral("Geheime1"));
        QClipboard& clipboard = *QGuiApplication::clipboard();
        clipboard.setText(QStringLiteral("vorher"), QClipboard::Selection);
        QCOMPARE(clipboard.text(QClipboard::Selection), QStringLiteral("vorher"));

        Select(d, edit, means);
        QCOMPARE(edit->text(), QStringLiteral("Geheime1"));
        QCOMPARE(edit->selectedText(), selected);  // selecting still works
        QCOMPARE(clipboard.text(QClipboard::Selection),
                 field == 5 ? QStringLiteral("vorher") : selected);
        if (means == Means::CopyKey) QCOMPARE(clipboard.text(), selected);
    }
};

QTEST_MAIN(PrimarySelectionTest)
#include "PrimarySelectionTest.moc"
