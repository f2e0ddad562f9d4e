// No entry is lost without a word: a save without a program name is
// refused, rows read from the list are never taken as room for a new entry,
// a save that landed is not reported as failed, and a load that stopped
// early says so.

#include <qpa/qwindowsysteminterface.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "FormDriver.h"
#include "store/SaveLock.h"
#include "window/MessageBox.h"

namespace {

const QString NoNameMessage = QStringLiteral("Bitte geben Sie einen Programmnamen ein.");

// Types the three new-entry fields, each after a click into it.
void TypeEntry(FormDriver& d, const QString& name, const QString& user, const QString& password) {
    const QString texts[] = {name, user, password};
    for (int i = 0; i < 3; ++i) {
        d.Click(d.Text(3 + i));
        d.Type(texts[i]);
    }
}

// The directory sync after the rename fails; everything before it works.
struct DirectorySyncFails : FakeFiles {
    DirectorySyncFails() { Fail(Call::SyncDirectory, EIO); }
};

// The program runs as an account that owns none of the files.
struct AnotherAccount : FakeFiles {
    AnotherAccount() { account = 4242; }
};

// Every link seems to be another account's.
class LinksOfAnotherAccount : public FakeFiles {
public:
    int LinkStatus(const std::string& path, FileInfo& info) override {
        const int result = FakeFiles::LinkStatus(path, info);
        if (result == 0 && info.kind == FileInfo::Kind::SymbolicLink) info.owner = 4242;
        return result;
    }
};

// Another save of the account holds the list's lock; waiting for it takes
// no time from the test's clock, only a millisecond of the real one per
// pause, so that the window gets to repaint. Notes what the window shows
// and what it does with input meanwhile.
class WaitingForAnotherSave : public FakeFiles {
public:
    WaitingForAnotherSave() { fastClock = true; }
    void Pause(std::chrono::milliseconds duration) override {
        FakeFiles::Pause(duration);
        const QCursor* cursor = QApplication::overrideCursor();
        if (cursor == nullptr || cursor->shape() != Qt::WaitCursor) ++withoutWaitCursor;
        if (pauses == 1) {
            // A key typed while the save waits, as the desktop hands it on.
            QWindow* window = field->window()->windowHandle();
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QWindowSystemInterface::handleKeyEvent<
                    QWindowSystemInterface::AsynchronousDelivery>(
                    window, type, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            }
            QTimer::singleShot(0, field, [this] { timerRan = true; });
        }
        if (field->text() != typed) ++inputTaken;
        QThread::msleep(1);
    }

    QLineEdit* field = nullptr;
    QString typed;
    int withoutWaitCursor = 0;
    int inputTaken = 0;
    bool timerRan = false;
};

}  // namespace

class KeepEntriesTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        MessageBox::SetScripted(true);
        MessageBox::ClearHistory();
    }

    void saveWithoutProgramNameIsRefused_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("user and password") << QStringLiteral("anna") << QStringLiteral("Geheim1");
        QTest::newRow("password only") << QString() << QStringLiteral("Geheim1");
        QTest::newRow("nothing at all") << QString() << QString();
    }
    void saveWithoutProgramNameIsRefused() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        const QStringList names = d.Names();
        TypeEntry(d, QString(), user, password);
        d.Click(d.Button("Command2"));

        QCOMPARE(MessageBox::History().size(), 1);
        QCOMPARE(MessageBox::History()[0].kind, MessageBox::Kind::Critical);
        QCOMPARE(MessageBox::History()[0].text, NoNameMessage);
        QCOMPARE(dir.Read(), stored);
        QCOMPARE(d.Names(), names);
        // What was typed stays, to be completed.
        QCOMPARE(d.Text(4)->text(), user);
        QCOMPARE(d.Text(5)->text(), password);

        // With a name the same entry is saved, at the end.
        d.Click(d.Text(3));
        d.Type(QStringLiteral("Neu"));
        d.Click(d.Button("Command2"));
        QCOMPARE(dir.Read(),
                 stored + Line("Neu", user.toStdString(), password.toStdString(), FixtureKey));
        QCOMPARE(MessageBox::History().size(), 1);
    }

    // A row that the list holds with an empty program name is kept as it was
    // read; a new entry goes after the last row.
    void rowsWithoutNameFromTheFileAreNotOverwritten_data() {
        QTest::addColumn<QByteArray>("nameless");
        QTest::newRow("user and password") << Line("", "anna", "Geheim1", FixtureKey);
        QTest::newRow("password only") << Line("", "", "Geheim1", FixtureKey);
        QTest::newRow("nothing") << QByteArray("####\r\n");
    }
    void rowsWithoutNameFromTheFileAreNotOverwritten() {
        QFETCH(QByteArray, nameless);
        ListDir dir;
        const QByteArray stored = nameless + FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        QCOMPARE(d.Names().size(), 4);
        TypeEntry(d, QStringLiteral("Neu"), QStringLiteral("ich"), QStringLiteral("pw"));
        d.Click(d.Button("Command2"));
        QCOMPARE(dir.Read(), stored + Line("Neu", "ich", "pw", FixtureKey));
        QCOMPARE(d.Names().size(), 5);
        QCOMPARE(d.Names().last(), QStringLiteral("Neu"));
        QVERIFY(ShownTexts().isEmpty());
    }

    // The rename has put the new list in place; only the directory sync that
    // makes the rename survive a power loss failed.
    void saveThatLandedIsNotReportedAsFailed() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        DirectorySyncFails ops;
        FormDriver d(dir.Path(), ops);
        QVERIFY(d.Unlock());
        TypeEntry(d, QStringLiteral("Neu"), QStringLiteral("ich"), QStringLiteral("pw"));
        d.Click(d.Button("Command2"));

        QCOMPARE(dir.Read(), stored + Line("Neu", "ich", "pw", FixtureKey));
        QCOMPARE(d.Names().last(), QStringLiteral("Neu"));
        for (int n : {3, 4, 5}) QVERIFY(d.Text(n)->text().isEmpty());
        const QString told =
            QStringLiteral(
                "Die Liste wurde gespeichert, übersteht aber womöglich keinen Stromausfall.\n") +
            dir.Path() +
            QStringLiteral(
                "\nDer Ordner der Liste konnte nicht auf den Datenträger gebracht "
                "werden: Fehler beim Lesen oder Schreiben des Datenträgers.");
        QCOMPARE(ShownTexts(), QStringList{told});
        QVERIFY(!ShownTexts()[0].contains(QStringLiteral("nicht gespeichert")));
        // It landed: a warning, not the icon of a failure.
        QCOMPARE(MessageBox::History()[0].kind, MessageBox::Kind::Warning);

        // The same for a delete.
        MessageBox::ClearHistory();
        d.Combo1()->setFocus();
        d.Key(Qt::Key_Down);
        MessageBox::QueueAnswer(true);
        d.Click(d.Button("Label9"));
        QCOMPARE(dir.Read(),
                 stored.mid(stored.indexOf('\n') + 1) + Line("Neu", "ich", "pw", FixtureKey));
        QCOMPARE(MessageBox::History().size(), 2);  // the question, then what happened
        QCOMPARE(MessageBox::History()[1].text, told);
        QCOMPARE(MessageBox::History()[1].kind, MessageBox::Kind::Warning);
    }

    // After an unlock that stopped before the end of the list, one box says
    // from which line on the list was not read, and that those lines stay.
    void loadThatStoppedEarlyIsTold_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("rowsShown");
        QTest::addColumn<int>("firstLineNotRead");  // counted from 1
        const QByteArray fixture = FixtureList();
        const QByteArray second = fixture.mid(fixture.indexOf('\n') + 1);
        QByteArray full;
        for (int row = 0; row < 1001; ++row) full += Line("n", "u", "p", FixtureKey);
        QTest::newRow("malformed first line") << "x##y\r\n" + fixture << 0 << 1;
        QTest::newRow("empty second line")
            << fixture.left(fixture.indexOf('\n') + 1) + "\r\n" + second << 1 << 2;
        QTest::newRow("a line without separators last") << fixture + "kaputt\r\n" << 3 << 4;
        QTest::newRow("more lines than rows") << full + fixture << 1001 << 1002;
    }
    void loadThatStoppedEarlyIsTold() {
        QFETCH(QByteArray, list);
        QFETCH(int, rowsShown);
        QFETCH(int, firstLineNotRead);
        ListDir dir;
        dir.Write(list);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        QCOMPARE(d.Names().size(), rowsShown);
        QCOMPARE(MessageBox::History().size(), 1);
        QCOMPARE(MessageBox::History()[0].kind, MessageBox::Kind::Information);
        QCOMPARE(MessageBox::History()[0].text,
                 QStringLiteral("Die Liste konnte ab Zeile %1 nicht gelesen werden. Diese Zeilen "
                                "bleiben unverändert erhalten.\n")
                         .arg(firstLineNotRead) +
                     dir.Path());
        QCOMPARE(dir.Read(), list);
    }

    // Nothing about lines kept; only a list that is not there yet is told
    // as a new one.
    void completeLoadSaysNothing_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("no file") << QByteArray()
                                 << QStringList{QStringLiteral(
                                        "Es gibt noch keine Liste. Sie wird beim ersten "
                                        "Speichern angelegt. Merken Sie sich Ihr Hauptpasswort "
                                        "genau: es wird nirgends gespeichert.")};
        QTest::newRow("empty file") << QByteArray("") << QStringList{};
        QTest::newRow("three rows") << FixtureList() << QStringList{};
    }
    void completeLoadSaysNothing() {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, told);
        ListDir dir;
        if (!list.isNull()) dir.Write(list);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        QCOMPARE(ShownTexts(), told);
    }

    // In a directory that others can write to, a list file or a link of
    // another account is not read, and the window says why.
    void aListOfAnotherAccountInASharedDirectoryIsRefused_data() {
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("reason");
        QTest::newRow("list file")
            << false
            << QStringLiteral(
                   "Die Liste gehört einem anderen Benutzer und liegt in "
                   "einem Verzeichnis, in das auch andere schreiben dürfen.");
        QTest::newRow("link") << true
                              << QStringLiteral(
                                     "Die Liste ist eine Verknüpfung eines anderen Benutzers in "
                                     "einem Verzeichnis, in das auch andere schreiben dürfen.");
    }
    void aListOfAnotherAccountInASharedDirectoryIsRefused() {
        QFETCH(bool, link);
        QFETCH(QString, reason);
        ListDir dir;
        dir.Write(FixtureList());
        if (link) {
            const QString target = dir.Path() + QStringLiteral(".ziel");
            QVERIFY(QFile::rename(dir.Path(), target));
            QVERIFY(QFile::link(target, dir.Path()));
        }
        const QString directory = QFileInfo(dir.Path()).absolutePath();
        QVERIFY(::chmod(QFile::encodeName(directory).constData(), 01777) == 0);
        AnotherAccount fileOfAnother;
        LinksOfAnotherAccount linkOfAnother;
        FormDriver d(dir.Path(), link ? static_cast<FileOps&>(linkOfAnother) : fileOfAnother);
        d.Type(QStringLiteral("abc"));
        d.Key(Qt::Key_Return);
        QCOMPARE(ShownTexts(),
                 QStringList{QStringLiteral("Die Liste konnte nicht gelesen werden.\n") +
                             dir.Path() + QLatin1Char('\n') + reason});
        QVERIFY(!d.form().IsUnlocked());
        QCOMPARE(dir.Read(), FixtureList());
    }

    // What stands at the list path cannot be read as a list: the window says
    // why, stays Locked, and a save writes nothing. A FIFO must not block the
    // unlock, a list larger than memory must not end the program.
    void whatCannotBeReadKeepsTheWindowLocked_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << QStringLiteral("fifo")
                              << QStringLiteral("Die Liste ist keine gewöhnliche Datei.");
        QTest::newRow("30 GB") << QStringLiteral("huge")
                               << QStringLiteral("Die Datei wäre zu groß.");
    }
    void whatCannotBeReadKeepsTheWindowLocked() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        ListDir dir;
        const QByteArray path = QFile::encodeName(dir.Path());
        if (kind == QLatin1String("fifo")) {
            QVERIFY(::mkfifo(path.constData(), 0600) == 0);
        } else {
            dir.Write(FixtureList());
            QVERIFY(::truncate(path.constData(), off_t{30} << 30) == 0);  // sparse
        }
        FormDriver d(dir.Path());
        d.Type(QStringLiteral("abc"));
        d.Key(Qt::Key_Return);
        const QString told =
            QStringLiteral("Die Liste konnte nicht gelesen werden.\n") + dir.Path() + '\n' + reason;
        QCOMPARE(ShownTexts(), QStringList{told});
        QVERIFY(!d.form().IsUnlocked());
        QVERIFY(!d.Text(3)->isEnabled());
        d.Click(d.Button("Command2"));
        QCOMPARE(ShownTexts(), (QStringList{told, told}));
        QFileInfo after(dir.Path());
        if (kind == QLatin1String("huge")) {
            QCOMPARE(after.size(), qint64{30} << 30);
        } else {
            QVERIFY(!after.isFile());
        }
    }

    // The real box: information icon, one button, the window unlocked.
    void realBoxForALoadThatStoppedEarly() {
        MessageBox::SetScripted(false);
        ListDir dir;
        dir.Write("x##y\r\n" + FixtureList());
        FormDriver d(dir.Path());
        SeenBox box;
        AnswerNextBox(box, Qt::Key_Return, &d.form());
        QVERIFY(d.Unlock());
        QVERIFY(box.seen);
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(d.Names().isEmpty());
    }

    // While another save holds the lock the window keeps painting, shows
    // the wait cursor and takes no input; at the limit it says why, and the
    // entry stays pending until a save gets through.
    void aSaveThatWaitsForAnotherKeepsTheWindowAliveAndTheEntry() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        WaitingForAnotherSave ops;
        FormDriver d(dir.Path(), ops);
        QVERIFY(d.Unlock());
        TypeEntry(d, QStringLiteral("Neu"), QStringLiteral("u"), QStringLiteral("p"));
        ops.field = d.Text(5);
        ops.typed = d.Text(5)->text();
        SaveLock other(FileOps::System());
        QCOMPARE(
            other.Acquire(QFileInfo(dir.Path()).absolutePath().toStdString(), "RegeditX.dll", {}),
            SaveLock::Outcome::Held);

        d.Click(d.Button("Command2"));
        QVERIFY(ops.pauses > 0);
        QCOMPARE(ops.withoutWaitCursor, 0);
        QVERIFY(ops.timerRan);  // the event loop ran
        QCOMPARE(ops.inputTaken, 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(ShownTexts(),
                 QStringList{QStringLiteral("Die Liste konnte nicht gespeichert werden.\n") +
                             dir.Path() +
                             QStringLiteral("\nEin anderes Fenster oder Programm dieses "
                                            "Benutzers speichert gerade die Liste.\nDie Änderung "
                                            "bleibt vorgemerkt und wird beim nächsten "
                                            "erfolgreichen Speichern geschrieben.")});
        QCOMPARE(dir.Read(), stored);
        QCOMPARE(d.Names().last(), QStringLiteral("Neu"));

        // The other save ends; a save with empty fields writes what waits.
        other.Release();
        MessageBox::ClearHistory();
        for (int n = 3; n <= 5; ++n) d.Text(n)->clear();
        d.Click(d.Button("Command2"));
        QCOMPARE(ShownTexts(), QStringList{});
        QCOMPARE(dir.Read(), stored + Line("Neu", "u", "p", FixtureKey));
    }
};

QTEST_MAIN(KeepEntriesTest)
#include "KeepEntriesTest.moc"
