// After the time the settings give without input, the window locks as
// "Anwender wechseln" does: the typed new entry stays, the shown entry and
// our copy on the clipboard go. These windows have no session bus: the idle
// lock works without one.

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "FormDriver.h"
#include "window/MessageBox.h"

namespace {

// Unlocked on the fixture list, "Bank" shown, a new entry typed, and the
// shown password copied.
void Prepare(FormDriver& d) {
    if (!d.Unlock()) qFatal("no unlock");
    d.Key(Qt::Key_Down);
    d.Key(Qt::Key_Down);
    d.TypeNewEntry(QStringLiteral("Neu"), QStringLiteral("nutzer"), QStringLiteral("pw1"));
    d.Key(Qt::Key_C, Qt::ControlModifier);
    if (QGuiApplication::clipboard()->text() != QStringLiteral("x9@Tz&Q")) qFatal("not copied");
}

}  // namespace

class IdleLockTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        MessageBox::SetScripted(true);
        MessageBox::ClearHistory();
    }

    void locksAsAChangeOfUser() {
        const SettingsFile settings("IdleLockSeconds=1\nClipboardClearSeconds=3600\n");
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        Prepare(d);

        QTRY_VERIFY_WITH_TIMEOUT(!d.form().IsUnlocked(), 10000);
        const QString wrong = NotLockedAway(d);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(d.Names().size(), 3);  // the names stay until the next unlock
        // The typed entry is kept, and saved as typed after the next unlock.
        QCOMPARE(d.Text(3)->text(), QStringLiteral("Neu"));
        QCOMPARE(d.Text(4)->text(), QStringLiteral("nutzer"));
        QCOMPARE(d.Text(5)->text(), QStringLiteral("pw1"));
        QVERIFY(d.Unlock());
        d.Click(d.Button("Command2"));
        QCOMPARE(dir.Read(), stored + Line("Neu", "nutzer", "pw1", FixtureKey));
        QVERIFY(ShownTexts().isEmpty());
    }

    // A question left open when the time runs out is answered "Nein" for
    // the user, and the lock still leaves the focus in the master field:
    // the last user's entries stay out of reach.
    void anOpenQuestionIsAnsweredNo() {
        const SettingsFile settings("IdleLockSeconds=1\n");
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Key(Qt::Key_Down);
        MessageBox::SetScripted(false);
        d.Click(d.Button("Label9"));  // the question runs until the lock closes it
        MessageBox::SetScripted(true);
        QCOMPARE(ShownTexts(),
                 QStringList{QStringLiteral("Soll der Eintrag wirklich gelöscht werden ?")});
        QTRY_VERIFY(!d.form().IsUnlocked());
        QTRY_COMPARE(QApplication::focusWidget(), d.Text(1));
        QTest::qWait(50);  // whatever else was posted
        const QString wrong = NotLockedAway(d);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(dir.Read(), stored);
    }

    // Input of any kind counts the time again; locking waits for the
    // silence after it.
    void inputPutsTheLockOff_data() {
        QTest::addColumn<bool>("mouse");
        QTest::newRow("keys") << false;
        QTest::newRow("mouse moves") << true;
    }
    void inputPutsTheLockOff() {
        QFETCH(bool, mouse);
        const SettingsFile settings("IdleLockSeconds=2\n");
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        for (int i = 0; i < 12; ++i) {  // three seconds, half as long again as the idle time
            if (mouse) {
                QTest::mouseMove(d.form().windowHandle(), QPoint(20 + i, 20 + i));
            } else {
                d.Key(Qt::Key_Shift);
            }
            QTest::qWait(250);
            QVERIFY(d.form().IsUnlocked());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!d.form().IsUnlocked(), 10000);
    }

    void offWithZero() {
        const SettingsFile settings("IdleLockSeconds=0\n");
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        QTest::qWait(2500);
        QVERIFY(d.form().IsUnlocked());
    }

    // Locked already: a master password half typed stays as it is.
    void aLockedWindowIsLeftAlone() {
        const SettingsFile settings("IdleLockSeconds=1\n");
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        d.Type(QStringLiteral("ab"));
        QTest::qWait(2500);
        QCOMPARE(d.Text(1)->text(), QStringLiteral("ab"));
        d.Type(QStringLiteral("c"));
        d.Key(Qt::Key_Return);
        QTRY_VERIFY(d.form().IsUnlocked());
        QCOMPARE(d.Names().first(), QStringLiteral("Mailserver"));  // the key is 197
    }
};

QTEST_MAIN(IdleLockTest)
#include "IdleLockTest.moc"
