// One window per list, with real processes of the program: a second start
// on the same list, by whatever path, hands over to the first and ends; a
// killed first window leaves nothing that blocks the next start; a flood of
// connections to the window's sockets neither keeps a later start out nor
// leaves descriptors behind.

#include <errno.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <memory>

#include "SocketFlood.h"
#include "SoftLimit.h"

namespace fs = std::filesystem;

namespace {

// Long enough for a start under the sanitizers on a busy machine; a start
// that hangs fails instead of stalling the suite.
constexpr int StartDeadlineMs = 20000;

// One run of the program on the list in winDir, reporting on its output;
// holdBeforeWindow: it waits, the list claimed, until Release().
class Program {
public:
    Program(const QString& runtimeDir, const QString& winDir, bool holdBeforeWindow = false) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (holdBeforeWindow)
            env.insert(QStringLiteral("RIEGELKAMMER_HOLD_BEFORE_WINDOW"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        env.insert(QStringLiteral("WinDir"), winDir);
        env.insert(QStringLiteral("RIEGELKAMMER_REPORT"), QStringLiteral("1"));
        env.remove(QStringLiteral("RIEGELKAMMER_QUIT_AFTER_FIRST_PAINT"));
        if (!holdBeforeWindow) env.remove(QStringLiteral("RIEGELKAMMER_HOLD_BEFORE_WINDOW"));
        env.remove(QStringLiteral("RIEGELKAMMER_SCREENSHOT"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(RIEGELKAMMER_PROGRAM), {});
        m_started.start();
    }
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits for a line of the program's report.
    bool WaitForLine(const QByteArray& line) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            while (m_process.canReadLine()) {
                const QByteArray got = m_process.readLine().trimmed();
                m_lines << got;
                if (got == line) return true;
            }
            if (waited.elapsed() > StartDeadlineMs) return false;
            if (m_process.state() == QProcess::NotRunning) {
                if (m_process.bytesAvailable() == 0) return false;
                continue;
            }
            m_process.waitForReadyRead(100);
        }
    }
    // Whether the program said line at any time, once it has ended.
    bool Said(const QByteArray& line) {
        m_process.waitForFinished(StartDeadlineMs);
        while (m_process.canReadLine()) m_lines << m_process.readLine().trimmed();
        return m_lines.contains(line);
    }
    void Release() { m_process.write("\n"); }
    bool Finished() { return m_process.waitForFinished(StartDeadlineMs); }
    qint64 Elapsed() const { return m_started.elapsed(); }
    QProcess& process() { return m_process; }
    bool Running() const { return m_process.state() == QProcess::Running; }
    void Kill() {
        m_process.kill();  // SIGKILL: nothing of the program runs after it
        m_process.waitForFinished();
    }
    QByteArray Report() const { return m_lines.join('|'); }

private:
    QProcess m_process;
    QElapsedTimer m_started;
    QList<QByteArray> m_lines;
};

// Makes this process's mounts its own, once: a bind mount made by a test
// then goes with the process however it ends. Empty, or why it cannot.
QString OwnMountNamespace() {
    static const QString reason = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace of its own: ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("mounts cannot be made private: ") +
                   QString::fromLocal8Bit(std::strerror(errno));
        return QString();
    }();
    return reason;
}

// The soft and the hard limit of open files of process pid, from /proc.
QList<QByteArray> OpenFileLimits(qint64 pid) {
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : limits.readAll().split('\n')) {
        if (!line.startsWith("Max open files")) continue;
        const QList<QByteArray> words = line.simplified().split(' ');
        return words.mid(3, 2);
    }
    return {};
}

}  // namespace

class SingleInstanceProcessTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Short: a local socket's path has room for 107 bytes.
        m_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/rk-XXXXXX"));
        QVERIFY(m_root->isValid());
        m_runtime = m_root->filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkdir(
            m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const fs::path root = m_root->path().toStdString();
        for (const char* sub : {"list", "other", "hard", "bound"})
            fs::create_directories(root / sub);
        fs::create_directory_symlink(root / "list", root / "linked");
        QFile list(Dir(QStringLiteral("list/RegeditX.dll")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.close();
        fs::create_hard_link(root / "list" / "RegeditX.dll", root / "hard" / "RegeditX.dll");
    }
    void cleanup() {
        if (m_mounted)
            ::umount2(QFile::encodeName(Dir(QStringLiteral("bound"))).constData(), MNT_DETACH);
        m_mounted = false;
    }

    void secondStartBringsTheFirstForward_data() {
        QTest::addColumn<QString>("secondDir");
        QTest::addColumn<bool>("listSaved");  // false: the first save is still to come
        QTest::newRow("the same directory") << "list" << true;
        QTest::newRow("a symlinked directory") << "linked" << true;
        QTest::newRow("a symlinked directory, before the first save") << "linked" << false;
        QTest::newRow("a path with . and ..") << "other/../list/." << true;
        QTest::newRow("a hard link in another directory") << "hard" << true;
        QTest::newRow("a bind mount of the directory") << "bound" << true;
        QTest::newRow("a bind mount of the directory, before the first save") << "bound" << false;
    }
    void secondStartBringsTheFirstForward() {
        QFETCH(QString, secondDir);
        QFETCH(bool, listSaved);
        if (!listSaved) QVERIFY(QFile::remove(Dir(QStringLiteral("list/RegeditX.dll"))));
        if (secondDir == QLatin1String("bound")) {
            if (::geteuid() != 0) QSKIP("needs root to bind-mount a directory");
            const QString reason = OwnMountNamespace();
            if (!reason.isEmpty()) QSKIP(qPrintable(reason));
            QVERIFY2(::mount(QFile::encodeName(Dir(QStringLiteral("list"))).constData(),
                             QFile::encodeName(Dir(secondDir)).constData(), nullptr, MS_BIND,
                             nullptr) == 0,
                     std::strerror(errno));
            m_mounted = true;
            QCOMPARE(QFile::exists(Dir(QStringLiteral("bound/RegeditX.dll"))), listSaved);
        }
        Program first(m_runtime, Dir("list"));
        QVERIFY2(first.WaitForLine("window"), first.Report());

        Program second(m_runtime, Dir(secondDir));
        QVERIFY(second.Finished());
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        // 0 only when the first window answered; a silent one gives 1.
        QVERIFY2(second.process().exitCode() == 0, second.process().readAllStandardError());
        qInfo("the second start ended after %lld ms", second.Elapsed());
        QVERIFY2(!second.Said("claimed"), second.Report());  // no window of its own
        QVERIFY2(!second.Said("window"), second.Report());

        QVERIFY2(first.WaitForLine("front active"), first.Report());
        QVERIFY(first.Running());
    }

    // The first start claims the list before it makes its window and
    // answers only after its first paint: a second start in between is
    // refused a window of its own, waits, and hands over.
    void secondStartDuringTheFirstOnesStartUp_data() {
        QTest::addColumn<QString>("secondDir");
        QTest::newRow("the same directory") << "list";
        QTest::newRow("a symlinked directory") << "linked";
        QTest::newRow("a hard link in another directory") << "hard";
    }
    void secondStartDuringTheFirstOnesStartUp() {
        QFETCH(QString, secondDir);
        Program first(m_runtime, Dir("list"), true);
        QVERIFY2(first.WaitForLine("claimed"), first.Report());

        Program second(m_runtime, Dir(secondDir));
        QVERIFY2(second.WaitForLine("waiting"), second.Report());
        QVERIFY(second.Running());
        first.Release();
        QVERIFY2(first.WaitForLine("window"), first.Report());

        QVERIFY(second.Finished());
        QVERIFY2(second.process().exitCode() == 0, second.process().readAllStandardError());
        QVERIFY2(!second.Said("claimed"), second.Report());
        QVERIFY2(!second.Said("window"), second.Report());
        QVERIFY2(first.WaitForLine("front active"), first.Report());
        QVERIFY(first.Running());
    }

    void twoListsGetAWindowEach() {
        Program first(m_runtime, Dir("list"));
        QVERIFY2(first.WaitForLine("window"), first.Report());
        Program second(m_runtime, Dir("other"));
        QVERIFY2(second.WaitForLine("window"), second.Report());
        QVERIFY(first.Running());
        QVERIFY(second.Running());
    }

    void killedWindowDoesNotBlockTheNextStart() {
        Program first(m_runtime, Dir("list"));
        QVERIFY2(first.WaitForLine("window"), first.Report());
        first.Kill();

        // The claim and the socket of the killed window are still there.
        QVERIFY(!QDir(m_runtime + QStringLiteral("/riegelkammer")).isEmpty());
        Program second(m_runtime, Dir("linked"));
        QVERIFY2(second.WaitForLine("window"), second.Report());
        // It holds the list now: a third start hands over to it.
        Program third(m_runtime, Dir("list"));
        QVERIFY(third.Finished());
        QCOMPARE(third.process().exitCode(), 0);
        QVERIFY2(second.WaitForLine("front active"), second.Report());
    }

    void floodNeitherKeepsOutNorLeaks() {
        std::unique_ptr<Program> first;
        {
            // Started under the usual soft limit, which the flood exceeds.
            const SoftLimit limit(1024);
            first = std::make_unique<Program>(m_runtime, Dir("list"));
        }
        QVERIFY2(first->WaitForLine("window"), first->Report());
        QVERIFY2(first->WaitForLine("listening"), first->Report());  // its sockets are there
        const qint64 pid = first->process().processId();
        // The window has raised its limit to what the system allows.
        const QList<QByteArray> limits = OpenFileLimits(pid);
        QCOMPARE(limits.size(), 2);
        QCOMPARE(limits[0], limits[1]);
        const int before = OpenDescriptors(QString::number(pid));

        const QStringList sockets = WindowSockets(m_runtime);
        QVERIFY(!sockets.isEmpty());
        constexpr int Flood = 1100;
        SocketFlood flood(sockets, Flood);
        QCOMPARE(flood.WaitUntilConnected(), Flood);

        // A start during the flood reaches the window.
        Program second(m_runtime, Dir("list"));
        QVERIFY(second.Finished());
        QVERIFY2(second.process().exitCode() == 0, second.process().readAllStandardError());
        QVERIFY2(first->WaitForLine("front active"), first->Report());
        // The window lets go of every connection of the flood, which still
        // holds its ends.
        QTRY_COMPARE_WITH_TIMEOUT(OpenDescriptors(QString::number(pid)), before, StartDeadlineMs);
        QVERIFY(flood.Running());
        QVERIFY(first->Running());
    }

private:
    QString Dir(const QString& name) const { return m_root->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_runtime;
    bool m_mounted = false;
};

QTEST_GUILESS_MAIN(SingleInstanceProcessTest)
#include "SingleInstanceProcessTest.moc"
