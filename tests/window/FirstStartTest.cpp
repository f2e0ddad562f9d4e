// A first start: unlocking without a list says so once, and the first save
// of the new list asks for the master password again, summed exactly as in
// the master field; only the same sum writes the list.

#include <QApplication>
#include <QTest>
#include <memory>

#include "FormDriver.h"
#include "window/ConfirmMasterDialog.h"
#include "window/MessageBox.h"

namespace {

// The three values typed here are the ones EntryKept checks afterwards.
void TypeEntry(FormDriver& d) {
    d.TypeNewEntry(QStringLiteral("Neu"), QStringLiteral("nutzer"), QStringLiteral("pw1"));
}

// Fields 3 to 5 must still hold the typed entry, which shows that a refused or cancelled save left
// the form as it was.
bool EntryKept(FormDriver& d) {
    return d.Text(3)->text() == QStringLiteral("Neu") &&
           d.Text(4)->text() == QStringLiteral("nutzer") &&
           d.Text(5)->text() == QStringLiteral("pw1");
}

}  // namespace

class FirstStartTest : public QObject {
    Q_OBJECT

private slots:
    // Clearing the history before each test means counts and last() see only that test's messages.
    void init() {
        MessageBox::SetScripted(true);
        MessageBox::ClearHistory();
    }

    void saysOnceThatThereIsNoListYet() {
        ListDir dir;
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        QCOMPARE(MessageBox::History().size(), 1);
        QCOMPARE(MessageBox::History()[0].kind, MessageBox::Kind::Information);
        QCOMPARE(
            MessageBox::History()[0].text,
            QStringLiteral("Es gibt noch keine Liste. Sie wird beim ersten Speichern angelegt. "
                           "Merken Sie sich Ihr Hauptpasswort genau: es wird nirgends "
                           "gespeichert."));
        // Another user, the same missing list: not again.
        d.Key(Qt::Key_A, Qt::AltModifier);
        // The second unlock succeeding without a new message shows the no-list notice appears only
        // once per run of the window.
        QVERIFY(d.Unlock(QStringLiteral("xyz")));
        QCOMPARE(MessageBox::History().size(), 1);
        // Unlocking alone never creates the list file.
        QVERIFY(!QFileInfo::exists(dir.Path()));
    }

    void confirmation_data() {
        QTest::addColumn<QString>("master");    // typed at the unlock
        QTest::addColumn<QString>("repeated");  // typed into the request
        QTest::addColumn<int>("key");           // of the master password
        QTest::addColumn<bool>("saved");
        // The key 197 is 'b' (98) plus 'c' (99). The first character is not counted, as the next
        // row's name says.
        QTest::newRow("the same") << "abc"
                                  << "abc" << 197 << true;
        QTest::newRow("another first character: not counted, as in the master field")
            << "abc"
            << "xbc" << 197 << true;
        QTest::newRow("a typing error") << "abc"
                                        << "abd" << 197 << false;
        // "abx\bc" sums to 98+120+8+99 = 325, not 197, so the same visible text does not match.
        QTest::newRow("the same text with a correction: Backspace counts")
            << "abc"
            << "abx\bc" << 197 << false;
        QTest::newRow("the same correction both times") << "abx\bc"
                                                        << "abx\bc" << 98 + 120 + 8 + 99 << true;
        QTest::newRow("Escape counts and does not cancel") << "ab\x1b"
                                                              "c"
                                                           << "ab\x1b"
                                                              "c"
                                                           << 98 + 27 + 99 << true;
        // '%' is refused with a message and adds nothing, so "a%bc" still sums to 197.
        QTest::newRow("a refused character adds nothing") << "abc"
                                                          << "a%bc" << 197 << true;
    }
    void confirmation() {
        QFETCH(QString, master);
        QFETCH(QString, repeated);
        QFETCH(int, key);
        QFETCH(bool, saved);
        ListDir dir;
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock(master));
        TypeEntry(d);
        MessageBox::ClearHistory();

        SeenConfirmation seen;
        // The false argument answers the request instead of cancelling it; cancelledWritesNothing
        // passes true.
        AnswerConfirmation(seen, repeated, false, &d.form());
        d.Key(Qt::Key_S, Qt::AltModifier);
        QVERIFY(seen.seen);
        QCOMPARE(seen.title, QStringLiteral("Riegelkammer"));
        QCOMPARE(seen.prompt, ConfirmMasterDialog::Prompt);
        QVERIFY(seen.masked);
        // The refusal text is expected only when the repeated password contained '%'.
        const QStringList refusedKeys =
            repeated.contains(QLatin1Char('%'))
                ? QStringList{QStringLiteral("Bitte keine Sonderzeichen und Umlaute verwenden.")}
                : QStringList{};
        // The key becomes the last field of the expected line, so a wrong sum would show up as a
        // different file content.
        const QByteArray line = Line("Neu", "nutzer", "pw1", key);
        if (saved) {
            QCOMPARE(dir.Read(), line);
            QCOMPARE(d.Names(), QStringList{QStringLiteral("Neu")});
            QVERIFY(d.Text(3)->text().isEmpty());
            QCOMPARE(ShownTexts(), refusedKeys);
        } else {
            // On a mismatch, nothing is written, the entry stays in the fields, no name is added,
            // and a Critical box reports the mismatch.
            QVERIFY(!QFileInfo::exists(dir.Path()));
            QVERIFY(EntryKept(d));
            QVERIFY(d.Names().isEmpty());
            QCOMPARE(ShownTexts(),
                     refusedKeys +
                         QStringList{QStringLiteral("Die Hauptpasswörter stimmen nicht überein.")});
            QCOMPARE(MessageBox::History().last().kind, MessageBox::Kind::Critical);
            // Typed right the next time, it saves.
            SeenConfirmation again;
            AnswerConfirmation(again, master, false, &d.form());
            d.Click(d.Button("Command2"));
            QVERIFY(again.seen);
            QCOMPARE(dir.Read(), line);
        }

        // The list exists now: the next save asks nothing.
        d.Click(d.Text(3));
        d.Type(QStringLiteral("Zwei"));
        SeenConfirmation later;
        // The answer is armed on an object of its own. later.seen can become true only if a
        // request appears, and none is expected now that the file exists.
        const auto watch = std::make_unique<QObject>();
        AnswerConfirmation(later, master, false, watch.get());
        d.Click(d.Button("Command2"));
        QVERIFY(!later.seen);
        // The second line reuses the same key, which was fixed at the first save.
        QCOMPARE(dir.Read(), line + Line("Zwei", "", "", key));
    }

    void cancelledWritesNothing() {
        ListDir dir;
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        TypeEntry(d);
        MessageBox::ClearHistory();
        SeenConfirmation seen;
        AnswerConfirmation(seen, QStringLiteral("abc"), true, &d.form());
        d.Click(d.Button("Command2"));
        QVERIFY(seen.seen);
        QVERIFY(!QFileInfo::exists(dir.Path()));
        QVERIFY(EntryKept(d));
        QVERIFY(ShownTexts().isEmpty());
    }

    // Nothing to confirm: a list that is there, if empty, and a save the
    // window refuses anyway for want of a program name.
    void noRequest_data() {
        QTest::addColumn<bool>("emptyList");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("an empty list file") << true << QStringLiteral("Neu") << QStringList{};
        QTest::newRow("no program name")
            << false << QString()
            << QStringList{QStringLiteral("Bitte geben Sie einen Programmnamen ein.")};
    }
    void noRequest() {
        QFETCH(bool, emptyList);
        QFETCH(QString, name);
        QFETCH(QStringList, told);
        ListDir dir;
        // An empty file counts as an existing list, so the save writes without asking.
        if (emptyList) dir.Write("");
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        MessageBox::ClearHistory();
        d.Click(d.Text(4));
        d.Type(QStringLiteral("nutzer"));
        if (!name.isEmpty()) {
            d.Click(d.Text(3));
            d.Type(name);
        }
        SeenConfirmation seen;
        const auto watch = std::make_unique<QObject>();
        AnswerConfirmation(seen, QStringLiteral("abc"), false, watch.get());
        d.Click(d.Button("Command2"));
        QVERIFY(!seen.seen);
        QCOMPARE(ShownTexts(), told);
        // Without a program name nothing is written, so the file reads back empty.
        QCOMPARE(dir.Read(), emptyList ? Line("Neu", "nutzer", "", FixtureKey) : QByteArray());
    }
};

QTEST_MAIN(FirstStartTest)
#include "FirstStartTest.moc"
