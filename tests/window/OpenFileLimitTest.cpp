// The soft limit of open files is raised to the hard limit at start-up; each
// case runs in a child process, so that this one keeps its own limits.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <algorithm>

#include "platform/OpenFileLimit.h"

namespace {

// What the child reports in its exit code.
enum ChildResult { Raised = 0, SetupFailed = 1, CallFailed = 2, NotAtHardLimit = 3 };

}  // namespace

class OpenFileLimitTest : public QObject {
    Q_OBJECT

private slots:
    void softLimitReachesTheHardLimit_data() {
        QTest::addColumn<rlim_t>("soft");  // 0: left as it is
        QTest::addColumn<rlim_t>("hard");  // 0: left as it is
        QTest::newRow("the usual soft limit, below the hard one") << rlim_t(1024) << rlim_t(0);
        QTest::newRow("a low soft limit") << rlim_t(64) << rlim_t(0);
        QTest::newRow("already at the hard limit") << rlim_t(0) << rlim_t(0);
        // The limit that holds now, not the one the process started with.
        QTest::newRow("a lowered hard limit") << rlim_t(64) << rlim_t(512);
    }
    void softLimitReachesTheHardLimit() {
        QFETCH(rlim_t, soft);
        QFETCH(rlim_t, hard);
        rlimit here{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &here), 0);
        if (hard != 0 && hard > here.rlim_max)
            QSKIP("the hard limit here is lower than the case's");

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Only system calls here.
            rlimit limit{};
            if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(SetupFailed);
            if (hard != 0) limit.rlim_max = hard;
            limit.rlim_cur = soft != 0 ? std::min(soft, limit.rlim_max) : limit.rlim_max;
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(SetupFailed);
            if (!platform::RaiseOpenFileLimit()) ::_exit(CallFailed);
            rlimit after{};
            if (::getrlimit(RLIMIT_NOFILE, &after) != 0) ::_exit(SetupFailed);
            ::_exit(after.rlim_cur == limit.rlim_max && after.rlim_max == limit.rlim_max
                        ? Raised
                        : NotAtHardLimit);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), int(Raised));
    }
};

QTEST_GUILESS_MAIN(OpenFileLimitTest)
#include "OpenFileLimitTest.moc"
