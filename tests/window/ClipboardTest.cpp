// Ctrl+C and Ctrl+B copy the chosen entry's password and user name, marked
// as secret for clipboard managers; the copy goes again after the time the
// settings give, and at exit, but only while the clipboard still holds it.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "FormDriver.h"
#include "window/MessageBox.h"
#include "window/SecretClipboard.h"

namespace {

const QString Before = QStringLiteral("vorher");
const QString Theirs = QStringLiteral("fremd");
const QString BankUser = QStringLiteral("kunde4711");
const QString BankPassword = QStringLiteral("x9@Tz&Q");

QClipboard& Clipboard() {
    return *QGuiApplication::clipboard();
}

bool MarkedSecret() {
    const QMimeData* data = Clipboard().mimeData();
    return data != nullptr &&
           data->data(QString::fromLatin1(SecretClipboard::HintType)) == QByteArray("secret");
}

// The clipboard still holding our copy, or what somebody copied since.
void OursOrTheirs() {
    QTest::addColumn<bool>("copiedSinceByOthers");
    QTest::newRow("still ours: cleared") << false;
    QTest::newRow("copied over since: kept") << true;
}

// Unlocked on the fixture list with "Bank" chosen; the focus in the name list.
void ChooseBank(FormDriver& d) {
    if (!d.Unlock()) qFatal("no unlock");
    d.Key(Qt::Key_Down);
    d.Key(Qt::Key_Down);
    if (d.Combo1()->currentIndex() != 1) qFatal("Bank not chosen");
}

// From the name list to a control further on in the focus order.
void TabTo(FormDriver& d, const QString& control) {
    for (int i = 0; i < 8 && QApplication::focusWidget()->objectName() != control; ++i)
        d.Key(Qt::Key_Tab);
    if (QApplication::focusWidget()->objectName() != control) qFatal("control not reached");
}

}  // namespace

class ClipboardTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        MessageBox::SetScripted(true);
        MessageBox::ClearHistory();
        Clipboard().setText(Before);
        QToolTip::hideText();
    }

    // From the name list, the exit button and the new-entry fields (where
    // Ctrl+C and Ctrl+B have no use without a selection).
    void copyKeys_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("copied");
        for (const char* control : {"Combo1", "Command1", "Text3", "Text4", "Text5"}) {
            QTest::addRow("Ctrl+C in %s", control) << control << int(Qt::Key_C) << BankPassword;
            QTest::addRow("Ctrl+B in %s", control) << control << int(Qt::Key_B) << BankUser;
        }
    }
    void copyKeys() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, copied);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        ChooseBank(d);
        TabTo(d, control);
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (field != nullptr) d.Type(QStringLiteral("neu"));
        d.Key(Qt::Key(key), Qt::ControlModifier);

        QCOMPARE(Clipboard().text(), copied);
        QVERIFY(MarkedSecret());
        QCOMPARE(QApplication::focusWidget()->objectName(), control);
        if (field != nullptr) QCOMPARE(field->text(), QStringLiteral("neu"));
        // A glance, and a screen reader that reads the tip, learn that it
        // was copied, not what.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("kopiert"));
        QWidget* tip = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowType() == Qt::ToolTip) tip = window;
        }
        QVERIFY(tip != nullptr);
        QAccessibleInterface* tipRead = QAccessible::queryAccessibleInterface(tip);
        QVERIFY(tipRead != nullptr);
        QCOMPARE(tipRead->text(QAccessible::Name), QStringLiteral("kopiert"));
        QCOMPARE(d.Combo1()->currentIndex(), 1);
    }

    // With a selection, Ctrl+C in a new-entry field copies it as always;
    // Ctrl+B, which has no use there, still copies the user name.
    void aSelectionKeepsCtrlC_data() {
        QTest::addColumn<QString>("control");
        for (const char* control : {"Text3", "Text4", "Text5"}) QTest::newRow(control) << control;
    }
    void aSelectionKeepsCtrlC() {
        QFETCH(QString, control);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        ChooseBank(d);
        TabTo(d, control);
        d.Type(QStringLiteral("Neu1"));
        d.Key(Qt::Key_A, Qt::ControlModifier);
        d.Key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard().text(), QStringLiteral("Neu1"));
        QVERIFY(!MarkedSecret());

        d.Key(Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(Clipboard().text(), BankUser);
        QVERIFY(MarkedSecret());
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QCOMPARE(field->text(), QStringLiteral("Neu1"));
        QCOMPARE(field->selectedText(), QStringLiteral("Neu1"));
    }

    // Without a chosen entry there is nothing to copy, and the clipboard
    // keeps what it held.
    void nothingChosenCopiesNothing_data() {
        QTest::addColumn<bool>("changeOfUser");
        QTest::newRow("unlocked, nothing chosen") << false;
        QTest::newRow("after a change of user") << true;
    }
    void nothingChosenCopiesNothing() {
        QFETCH(bool, changeOfUser);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        if (changeOfUser) {
            ChooseBank(d);
            d.Key(Qt::Key_A, Qt::AltModifier);
            d.Combo1()->setFocus(Qt::OtherFocusReason);  // without leaving Text1 by a key
        } else {
            QVERIFY(d.Unlock());
        }
        QCOMPARE(d.Combo1()->currentIndex(), -1);
        for (Qt::Key key : {Qt::Key_C, Qt::Key_B}) {
            d.Key(key, Qt::ControlModifier);
            QCOMPARE(Clipboard().text(), Before);
            QVERIFY(!QToolTip::isVisible());
        }
    }

    // In the master field the two keys are typed like any other: summed into
    // the key, with nothing copied.
    void theMasterFieldSumsTheKeys() {
        ListDir dir;
        // "ab", Ctrl+C, Ctrl+B, "c": 98 + 3 + 2 + 99.
        dir.Write(Line("Konto", "ich", "geheim", 202));
        FormDriver d(dir.Path());
        d.Type(QStringLiteral("ab"));
        d.Key(Qt::Key_C, Qt::ControlModifier);
        d.Key(Qt::Key_B, Qt::ControlModifier);
        d.Type(QStringLiteral("c"));
        QCOMPARE(Clipboard().text(), Before);
        d.Key(Qt::Key_Return);
        QTRY_VERIFY(d.form().IsUnlocked());
        QCOMPARE(d.Names(), QStringList{QStringLiteral("Konto")});
    }

    void clearedAfterTheTime_data() { OursOrTheirs(); }
    void clearedAfterTheTime() {
        QFETCH(bool, copiedSinceByOthers);
        const SettingsFile settings("ClipboardClearSeconds=1\n");
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        ChooseBank(d);
        d.Key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(Clipboard().text(), BankPassword);
        if (copiedSinceByOthers) {
            Clipboard().setText(Theirs);
            // Well past the second the copy would have stayed.
            QTest::qWait(2500);
            QCOMPARE(Clipboard().text(), Theirs);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(Clipboard().text().isEmpty(), 10000);
            QVERIFY(!MarkedSecret());
        }
        QVERIFY(d.form().IsUnlocked());  // the clearing is no lock
    }

    void clearedAtExit_data() { OursOrTheirs(); }
    void clearedAtExit() {
        QFETCH(bool, copiedSinceByOthers);
        ListDir dir;
        dir.Write(FixtureList());
        {
            FormDriver d(dir.Path());
            ChooseBank(d);
            d.Key(Qt::Key_B, Qt::ControlModifier);
            QCOMPARE(Clipboard().text(), BankUser);
            if (copiedSinceByOthers) Clipboard().setText(Theirs);
        }
        QCOMPARE(Clipboard().text(), copiedSinceByOthers ? Theirs : QString());
    }

    // The name list's tooltip names the keys and the time.
    void nameListTip_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("time");
        QTest::newRow("no settings") << QByteArray() << QStringLiteral("30 Sekunden");
        QTest::newRow("one second")
            << QByteArray("ClipboardClearSeconds=1\n") << QStringLiteral("1 Sekunde");
        QTest::newRow("45 seconds")
            << QByteArray("ClipboardClearSeconds=45\n") << QStringLiteral("45 Sekunden");
        QTest::newRow("not a number: the default")
            << QByteArray("ClipboardClearSeconds=bald\n") << QStringLiteral("30 Sekunden");
    }
    void nameListTip() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, time);
        const SettingsFile file(settings);
        ListDir dir;
        FormDriver d(dir.Path());
        QCOMPARE(d.Combo1()->toolTip(),
                 QStringLiteral("Strg+C kopiert das Passwort des gewählten Eintrags, Strg+B seinen "
                                "Benutzernamen. Die Zwischenablage wird nach %1 wieder geleert.")
                     .arg(time));
    }
};

QTEST_MAIN(ClipboardTest)
#include "ClipboardTest.moc"
