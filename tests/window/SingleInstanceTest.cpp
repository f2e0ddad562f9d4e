// One window per list, inside one process: which paths name the same list,
// a second claim that brings the first window to the front, and a window
// that keeps saving while its sockets are flooded.

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "FormDriver.h"
#include "SocketFlood.h"
#include "SoftLimit.h"
#include "app/SingleInstance.h"
#include "window/MessageBox.h"

namespace fs = std::filesystem;

namespace {

// Claims the list on a thread of its own, as a second process would: the
// holder answers from this thread's event loop, which must keep running.
// A QThread, as a claim that is taken listens on sockets of its own there.
// whenWaiting, if given, runs here once the claim has found the list held
// by a window that does not answer yet.
SingleInstance::Outcome ClaimElsewhere(const fs::path& listPath,
                                       const std::function<void()>& whenWaiting = {}) {
    std::optional<SingleInstance::Outcome> outcome;
    std::atomic<bool> waiting = false;
    std::unique_ptr<QThread> thread(QThread::create([listPath, &outcome, &waiting] {
        SingleInstance other(listPath);
        QObject::connect(&other, &SingleInstance::Waiting, [&waiting] { waiting = true; });
        outcome = other.Claim();
        if (outcome == SingleInstance::Outcome::Claimed) other.Listen();
    }));
    thread->start();
    bool acted = false;
    while (!thread->wait(QDeadlineTimer(0))) {
        if (whenWaiting && waiting && !acted) {
            acted = true;
            whenWaiting();
        }
        QTest::qWait(10);
    }
    return *outcome;
}

bool Share(const QStringList& some, const QStringList& others) {
    return std::any_of(some.begin(), some.end(),
                       [&others](const QString& name) { return others.contains(name); });
}

// Writes bytes to a new file and renames it over path, as a save does.
void Replace(const fs::path& path, const QByteArray& bytes) {
    const fs::path temp = path.string() + ".new";
    QFile file(QString::fromStdString(temp.string()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    fs::rename(temp, path);
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void pathsToOneListGiveOneClaim_data() {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("same");
        QTest::newRow("the same path") << "real/RegeditX.dll" << true;
        QTest::newRow("through a linked directory") << "linked/RegeditX.dll" << true;
        QTest::newRow("with . and ..") << "real/./../real/RegeditX.dll" << true;
        QTest::newRow("a link to the file") << "elsewhere/RegeditX.dll" << true;
        QTest::newRow("a hard link in another directory") << "hard/RegeditX.dll" << true;
        QTest::newRow("another directory") << "other/RegeditX.dll" << false;
        QTest::newRow("another file in the directory") << "real/RegeditY.dll" << false;
    }
    void pathsToOneListGiveOneClaim() {
        QFETCH(QString, other);
        QFETCH(bool, same);
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        for (const char* sub : {"real", "other", "elsewhere", "hard"})
            fs::create_directories(root / sub);
        fs::create_directory_symlink(root / "real", root / "linked");
        QFile list(QString::fromStdString((root / "real" / "RegeditX.dll").string()));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.close();
        fs::create_symlink(root / "real" / "RegeditX.dll", root / "elsewhere" / "RegeditX.dll");
        fs::create_hard_link(root / "real" / "RegeditX.dll", root / "hard" / "RegeditX.dll");

        const QStringList first = SingleInstance::ClaimNames(root / "real" / "RegeditX.dll");
        const QStringList second = SingleInstance::ClaimNames(root / other.toStdString());
        QCOMPARE(Share(first, second), same);

        // And the claims behave accordingly.
        SingleInstance holder(root / "real" / "RegeditX.dll");
        QCOMPARE(holder.Claim(), SingleInstance::Outcome::Claimed);
        QVERIFY(holder.Listen());
        const SingleInstance::Outcome later = ClaimElsewhere(root / other.toStdString());
        QCOMPARE(later,
                 same ? SingleInstance::Outcome::HandedOver : SingleInstance::Outcome::Claimed);
    }

    void secondStartBringsTheWindowForward() {
        ListDir dir;
        dir.Write(FixtureList());
        const fs::path listPath = dir.Path().toStdString();
        FormDriver d(dir.Path());
        SingleInstance holder(listPath);
        QCOMPARE(holder.Claim(), SingleInstance::Outcome::Claimed);
        holder.SetWindow(&d.form());
        QVERIFY(holder.Listen());
        int raised = 0;
        connect(&holder, &SingleInstance::Raised, this, [&raised] { ++raised; });

        // Another window takes the front, and the list's window is minimised.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        d.form().showMinimized();
        QTRY_VERIFY(!d.form().isActiveWindow());

        QCOMPARE(ClaimElsewhere(listPath), SingleInstance::Outcome::HandedOver);
        QCOMPARE(raised, 1);
        QTRY_VERIFY(d.form().isActiveWindow());
        QVERIFY(!d.form().isMinimized());
        QVERIFY(d.form().isVisible());
    }

    // The holder claims before its window is made and answers only after
    // its first paint: a start in between waits for it, and takes the list
    // if the holder gives its claim up instead.
    void startDuringTheHoldersStartUp_data() {
        QTest::addColumn<bool>("holderAnswers");
        QTest::addColumn<SingleInstance::Outcome>("outcome");
        QTest::newRow("the holder's sockets open") << true << SingleInstance::Outcome::HandedOver;
        QTest::newRow("the holder gives up") << false << SingleInstance::Outcome::Claimed;
    }
    void startDuringTheHoldersStartUp() {
        QFETCH(bool, holderAnswers);
        QFETCH(SingleInstance::Outcome, outcome);
        ListDir dir;
        const fs::path listPath = dir.Path().toStdString();
        auto holder = std::make_unique<SingleInstance>(listPath);
        QCOMPARE(holder->Claim(), SingleInstance::Outcome::Claimed);
        QWidget window;
        holder->SetWindow(&window);
        int raised = 0;
        connect(holder.get(), &SingleInstance::Raised, this, [&raised] { ++raised; });
        bool acted = false;
        const SingleInstance::Outcome later = ClaimElsewhere(listPath, [&] {
            acted = true;
            if (holderAnswers) {
                QVERIFY(holder->Listen());
            } else {
                holder.reset();
            }
        });
        QVERIFY(acted);  // the later start did wait
        QCOMPARE(later, outcome);
        QCOMPARE(raised, holderAnswers ? 1 : 0);
    }

    void claimEndsWithItsHolder() {
        ListDir dir;
        const fs::path listPath = dir.Path().toStdString();
        {
            SingleInstance holder(listPath);
            QCOMPARE(holder.Claim(), SingleInstance::Outcome::Claimed);
        }
        SingleInstance next(listPath);
        QCOMPARE(next.Claim(), SingleInstance::Outcome::Claimed);
    }

    void listMadeAfterTheFirstStartIsStillItsOwn() {
        // The first start finds neither the list nor its directory; its
        // first save makes both. A later start finds them and must still
        // find the first window.
        QTemporaryDir dir;
        const fs::path listPath = fs::path(dir.path().toStdString()) / "new" / "RegeditX.dll";
        SingleInstance holder(listPath);
        QCOMPARE(holder.Claim(), SingleInstance::Outcome::Claimed);
        QVERIFY(holder.Listen());
        fs::create_directories(listPath.parent_path());
        Replace(listPath, FixtureList());
        QCOMPARE(ClaimElsewhere(listPath), SingleInstance::Outcome::HandedOver);
    }

    void hardLinkPartedByASaveIsAListOfItsOwn() {
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        fs::create_directories(root / "list");
        fs::create_directories(root / "hard");
        const fs::path listPath = root / "list" / "RegeditX.dll";
        const fs::path hardPath = root / "hard" / "RegeditX.dll";
        Replace(listPath, FixtureList());
        fs::create_hard_link(listPath, hardPath);
        SingleInstance holder(listPath);
        QCOMPARE(holder.Claim(), SingleInstance::Outcome::Claimed);
        QVERIFY(holder.Listen());
        QCOMPARE(ClaimElsewhere(hardPath), SingleInstance::Outcome::HandedOver);

        // A save puts a new file in the list's place; the link keeps the
        // old one, a list of its own now, on which a window may open.
        Replace(listPath, FixtureList() + "x##y##z\r\n");
        QCOMPARE(ClaimElsewhere(listPath), SingleInstance::Outcome::HandedOver);
        QCOMPARE(ClaimElsewhere(hardPath), SingleInstance::Outcome::Claimed);
        QCOMPARE(ClaimElsewhere(listPath), SingleInstance::Outcome::HandedOver);
    }

    void saveDuringAFloodOfSilentConnections() {
        MessageBox::SetScripted(true);
        MessageBox::ClearHistory();
        // The usual soft limit of a desktop session, which the flood exceeds.
        const SoftLimit limit(1024);
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        const fs::path listPath = dir.Path().toStdString();
        FormDriver d(dir.Path());
        SingleInstance holder(listPath);
        QCOMPARE(holder.Claim(), SingleInstance::Outcome::Claimed);
        holder.SetWindow(&d.form());
        QVERIFY(holder.Listen());
        QVERIFY(d.Unlock());

        const int before = OpenDescriptors();
        const QStringList sockets = WindowSockets(m_runtime.path());
        QCOMPARE(sockets.size(), SingleInstance::ClaimNames(listPath).size());
        constexpr int Flood = 1100;
        SocketFlood flood(sockets, Flood);
        QCOMPARE(flood.WaitUntilConnected(), Flood);

        // A save while the flood holds its connections.
        d.Click(d.Text(3));
        d.Type(QStringLiteral("Neu"));
        d.Key(Qt::Key_Tab);
        d.Type(QStringLiteral("ich"));
        d.Click(d.Button("Command2"));
        QCOMPARE(dir.Read(), stored + Line("Neu", "ich", "", FixtureKey));
        QVERIFY2(ShownTexts().isEmpty(), qPrintable(ShownTexts().join(QLatin1Char('\n'))));
        QVERIFY(d.Names().contains(QStringLiteral("Neu")));

        // Another start still reaches the window, and the window lets go of
        // every connection of the flood, which still holds its ends.
        QCOMPARE(ClaimElsewhere(listPath), SingleInstance::Outcome::HandedOver);
        QTRY_COMPARE_WITH_TIMEOUT(OpenDescriptors(), before, 20000);
        QVERIFY(flood.Running());
        MessageBox::SetScripted(false);
    }

private:
    QTemporaryDir m_runtime;
};

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
