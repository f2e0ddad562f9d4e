// One window per list, with real processes of the program: a second start
// on the same list hands over to the first and ends; a killed first window
// leaves nothing that blocks the next start.

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Long enough for a start under the sanitizers on a busy machine; a start
// that hangs fails instead of stalling the suite.
constexpr int StartDeadlineMs = 20000;

// One run of the program on the list in winDir, reporting on its output.
class Program {
public:
    Program(const QString& runtimeDir, const QString& winDir) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        env.insert(QStringLiteral("WinDir"), winDir);
        env.insert(QStringLiteral("RIEGELKAMMER_REPORT"), QStringLiteral("1"));
        env.remove(QStringLiteral("RIEGELKAMMER_QUIT_AFTER_FIRST_PAINT"));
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
        fs::create_directories(root / "list");
        fs::create_directories(root / "other");
        fs::create_directory_symlink(root / "list", root / "linked");
    }

    void secondStartBringsTheFirstForward_data() {
        QTest::addColumn<QString>("secondDir");
        QTest::newRow("the same directory") << "list";
        QTest::newRow("a symlinked directory") << "linked";
        QTest::newRow("a path with . and ..") << "other/../list/.";
    }
    void secondStartBringsTheFirstForward() {
        QFETCH(QString, secondDir);
        Program first(m_runtime, Dir("list"));
        QVERIFY2(first.WaitForLine("window"), first.Report());

        Program second(m_runtime, Dir(secondDir));
        QVERIFY(second.Finished());
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        // 0 only when the first window answered; a silent one gives 1.
        QVERIFY2(second.process().exitCode() == 0, second.process().readAllStandardError());
        qInfo("the second start ended after %lld ms", second.Elapsed());
        QVERIFY(second.process().readAllStandardOutput().isEmpty());  // no window of its own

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

private:
    QString Dir(const QString& name) const { return m_root->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_runtime;
};

QTEST_GUILESS_MAIN(SingleInstanceProcessTest)
#include "SingleInstanceProcessTest.moc"
