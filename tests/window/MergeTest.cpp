// Two windows on one list in one process, driven like a user would: what
// one saves or deletes, the other reads again before it writes, and says
// so in one message box.

#include <QTest>

#include "FormDriver.h"
#include "window/MessageBox.h"

namespace {

// The boxes shown since the last call, each as its icon and its text.
QStringList Boxes() {
    QStringList texts;
    for (const MessageBox::Shown& shown : MessageBox::History()) {
        switch (shown.kind) {
            case MessageBox::Kind::Critical:
                texts << QStringLiteral("critical: ") + shown.text;
                break;
            case MessageBox::Kind::Warning:
                texts << QStringLiteral("warning: ") + shown.text;
                break;
            case MessageBox::Kind::Information:
                texts << QStringLiteral("information: ") + shown.text;
                break;
            case MessageBox::Kind::Question:
                break;  // the delete question, answered by the script
        }
    }
    MessageBox::ClearHistory();
    return texts;
}

// Key and mouse events go to the window in front, as a user's would.
void ToFront(FormDriver& d) {
    d.form().activateWindow();
    if (!QTest::qWaitForWindowActive(&d.form())) qFatal("the window did not become active");
}

void SaveEntry(FormDriver& d, const QString& name, const QString& user, const QString& password) {
    ToFront(d);
    d.Click(d.Text(3));
    d.Type(name);
    d.Key(Qt::Key_Tab);
    d.Type(user);
    d.Key(Qt::Key_Tab);
    d.Type(password);
    d.Click(d.Button("Command2"));
}

void DeleteEntry(FormDriver& d, const QString& name) {
    ToFront(d);
    const int row = d.Names().indexOf(name);
    if (row < 0) qFatal("no such entry in the window");
    d.Combo1()->setCurrentIndex(row);
    MessageBox::QueueAnswer(true);
    d.Click(d.Button("Label9"));
}

// Written out, so that a slip in the program's own texts shows.
const QString Changed = QStringLiteral(
    "Die Liste wurde inzwischen außerhalb dieses Fensters geändert und neu eingelesen.");
const QString ChangedAndSaved =
    Changed + QStringLiteral(" Ihre Änderung wurde darin übernommen und gespeichert.");
const QString AlreadyDeleted = Changed + QStringLiteral(" Der Eintrag war bereits gelöscht.");

}  // namespace

class MergeTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        MessageBox::SetScripted(true);
        MessageBox::ClearHistory();
    }

    void twoWindowsOnOneListLoseNothing() {
        ListDir dir;
        const QByteArray stored = FixtureList();  // Mailserver, Bank, Forum
        dir.Write(stored);
        FormDriver a(dir.Path());
        QVERIFY(a.Unlock());
        FormDriver b(dir.Path());
        QVERIFY(b.Unlock());
        const QStringList fixture = a.Names();
        QCOMPARE(fixture.size(), 3);

        // A saves: nobody changed the list since A read it.
        SaveEntry(a, QStringLiteral("AusA"), QStringLiteral("ua"), QStringLiteral("pa"));
        QCOMPARE(Boxes(), QStringList());
        QCOMPARE(dir.Read(), stored + Line("AusA", "ua", "pa", FixtureKey));

        // B saves: it reads A's entry first, keeps it and says so once.
        SaveEntry(b, QStringLiteral("AusB"), QStringLiteral("ub"), QStringLiteral("pb"));
        QCOMPARE(Boxes(), QStringList{QStringLiteral("information: ") + ChangedAndSaved});
        QCOMPARE(dir.Read(), stored + Line("AusA", "ua", "pa", FixtureKey) +
                                 Line("AusB", "ub", "pb", FixtureKey));
        const QStringList both = {QStringLiteral("AusA"), QStringLiteral("AusB")};
        QCOMPARE(b.Names(), fixture + both);
        for (int n : {3, 4, 5}) QVERIFY(b.Text(n)->text().isEmpty());

        // A deletes Bank from the list as it is now, B's entry included.
        DeleteEntry(a, QStringLiteral("Bank"));
        QCOMPARE(Boxes(), QStringList{QStringLiteral("information: ") + ChangedAndSaved});
        const QByteArray withoutBank = [&] {
            const QList<QByteArray> lines = stored.split('\n');
            return lines[0] + '\n' + lines[2] + '\n';
        }();
        QCOMPARE(dir.Read(), withoutBank + Line("AusA", "ua", "pa", FixtureKey) +
                                 Line("AusB", "ub", "pb", FixtureKey));
        QCOMPARE(a.Names(), (QStringList{QStringLiteral("Mailserver"), QStringLiteral("Forum"),
                                         QStringLiteral("AusA"), QStringLiteral("AusB")}));

        // B still shows Bank; deleting it finds it gone and deletes nothing else.
        DeleteEntry(b, QStringLiteral("Bank"));
        QCOMPARE(Boxes(), QStringList{QStringLiteral("information: ") + AlreadyDeleted});
        QCOMPARE(dir.Read(), withoutBank + Line("AusA", "ua", "pa", FixtureKey) +
                                 Line("AusB", "ub", "pb", FixtureKey));
        QCOMPARE(b.Names(), a.Names());
    }

    void aFullListAfterReadingAgainKeepsTheEntryUntilThereIsRoom() {
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        QByteArray full;
        for (int row = 0; row < EntryTables::Rows; ++row) full += "Xa##Xb##Xc\r\n";
        dir.Write(full);

        SaveEntry(d, QStringLiteral("Neu"), QStringLiteral("u"), QStringLiteral("p"));
        QCOMPARE(Boxes(),
                 QStringList{QStringLiteral("warning: ") + Changed +
                             QStringLiteral("\nDie Liste ist voll. Bitte löschen Sie zuerst einen "
                                            "Eintrag.\nDie Änderung bleibt vorgemerkt und wird "
                                            "beim nächsten erfolgreichen Speichern geschrieben.")});
        QCOMPARE(dir.Read(), full);
        QCOMPARE(d.Combo1()->count(), EntryTables::Rows);

        // Once an entry is deleted, the same save writes the waiting one.
        const QString first = d.Names().first();
        DeleteEntry(d, first);
        QCOMPARE(Boxes(), QStringList{});
        QCOMPARE(dir.Read(), full.mid(full.indexOf('\n') + 1) + Line("Neu", "u", "p", FixtureKey));
        QCOMPARE(d.Names().size(), EntryTables::Rows);
        QCOMPARE(d.Names().last(), QStringLiteral("Neu"));
    }
};

QTEST_MAIN(MergeTest)
#include "MergeTest.moc"
