// The claim on a list's name: one holder at a time, free again once the
// holder gives it up or dies, and no second holder however starts race.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/FileClaim.h"

using platform::FileClaim;

class FileClaimTest : public QObject {
    Q_OBJECT

private slots:
    void oneHolderAtATime() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.lock"));
        FileClaim first(path);
        FileClaim second(path);
        QCOMPARE(first.TryTake(), FileClaim::Outcome::Taken);
        QVERIFY(first.Holds());
        // Only this user may open the file.
        QCOMPARE(QFileInfo(path).permissions() &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
                 QFile::Permissions());
        QCOMPARE(second.TryTake(), FileClaim::Outcome::Held);
        QVERIFY(!second.Holds());

        first.Release();
        QVERIFY(!first.Holds());
        QVERIFY(!QFileInfo::exists(path));  // nothing left behind
        QCOMPARE(second.TryTake(), FileClaim::Outcome::Taken);
        QCOMPARE(first.TryTake(), FileClaim::Outcome::Held);
    }

    void claimEndsWithItsObject() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.lock"));
        {
            FileClaim holder(path);
            QCOMPARE(holder.TryTake(), FileClaim::Outcome::Taken);
        }
        FileClaim next(path);
        QCOMPARE(next.TryTake(), FileClaim::Outcome::Taken);
    }

    void fileOfAnEarlierRunIsTaken() {
        // Left by a killed holder, or by an older version that wrote its
        // process id into it: the content does not matter, only the lock.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.lock"));
        QFile left(path);
        QVERIFY(left.open(QIODevice::WriteOnly));
        QVERIFY(left.write("4711\nriegelkammer\n") > 0);
        left.close();
        FileClaim claim(path);
        QCOMPARE(claim.TryTake(), FileClaim::Outcome::Taken);
    }

    void killedHolderLeavesTheClaimFree() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.lock"));
        FileClaim inChild(path);
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const char taken = inChild.TryTake() == FileClaim::Outcome::Taken ? 'y' : 'n';
            (void)!::write(ready[1], &taken, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char taken = 0;
        QCOMPARE(::read(ready[0], &taken, 1), ssize_t(1));
        ::close(ready[0]);
        QCOMPARE(taken, 'y');

        FileClaim here(path);
        QCOMPARE(here.TryTake(), FileClaim::Outcome::Held);
        ::kill(child, SIGKILL);  // nothing of the holder runs after this
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(QFileInfo::exists(path));  // it could not remove its file
        QCOMPARE(here.TryTake(), FileClaim::Outcome::Taken);
    }

    void racingClaimsNeverHoldTogether() {
        // Each holder removes the file as it lets go; a start that opened
        // the removed file must not count its lock on it as the claim while
        // another holds a new file under the same name.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.lock"));
        std::atomic<int> holders{0};
        std::atomic<int> most{0};
        std::atomic<int> taken{0};
        std::vector<std::thread> starts;
        for (int t = 0; t < 4; ++t) {
            starts.emplace_back([&] {
                for (int i = 0; i < 3000; ++i) {
                    FileClaim claim(path);
                    if (claim.TryTake() != FileClaim::Outcome::Taken) continue;
                    const int now = ++holders;
                    int seen = most.load();
                    while (now > seen && !most.compare_exchange_weak(seen, now)) {
                    }
                    ++taken;
                    std::this_thread::yield();  // held a moment, as a window holds it
                    --holders;
                }
            });
        }
        for (std::thread& start : starts) start.join();
        QVERIFY(taken > 0);
        QCOMPARE(most.load(), 1);
    }

    void cannotClaim_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("in a directory that does not exist") << "missing/list.lock";
        QTest::newRow("a link planted at the name") << "link.lock";
        QTest::newRow("a directory at the name") << "directory.lock";
    }
    void cannotClaim() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("target")),
                            dir.filePath(QStringLiteral("link.lock"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("directory.lock")));
        FileClaim claim(dir.filePath(name));
        QCOMPARE(claim.TryTake(), FileClaim::Outcome::Failed);
        QVERIFY(!claim.Holds());
        QVERIFY2(claim.ErrorString().contains(name), qPrintable(claim.ErrorString()));
        // The link's target was not made.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("target"))));
    }
};

QTEST_GUILESS_MAIN(FileClaimTest)
#include "FileClaimTest.moc"
