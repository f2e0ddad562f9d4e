// The local socket by which a second start reaches the first: one line asked,
// one line answered, and nobody but this user gets through.

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <future>
#include <memory>
#include <optional>

#include "SocketFlood.h"
#include "platform/LocalServer.h"

using platform::LocalServer;

namespace {

constexpr int NoAnswerDeadlineMs = 500;
constexpr int AnswerDeadlineMs = 10000;

// Asks from a thread of its own, as another process would, while this
// thread's event loop lets the server answer.
std::optional<QByteArray> AskElsewhere(const QString& path, const QByteArray& line,
                                       int deadlineMs) {
    auto asked = std::async(std::launch::async, [path, line, deadlineMs] {
        return LocalServer::Ask(path, line, deadlineMs);
    });
    while (asked.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    return asked.get();
}

sockaddr_un AddressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return address;
}

// A plain connection to path, or -1.
int Connect(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = AddressOf(path);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// The server has closed its end of fd: a read finds the end of the stream.
bool ClosedByTheServer(int fd) {
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// Reads the answer line to a request sent on fd, waiting for it in this
// thread's event loop; empty when the connection ends without one.
QByteArray AnswerOn(int fd) {
    QByteArray answer;
    QDeadlineTimer deadline(AnswerDeadlineMs);
    while (!answer.endsWith('\n') && !deadline.hasExpired()) {
        char buffer[LocalServer::LongestLine];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got == 0) break;
        if (got > 0)
            answer.append(buffer, qsizetype(got));
        else
            QTest::qWait(5);
    }
    return answer;
}

}  // namespace

class LocalServerTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Short: a local socket's path has room for 107 bytes.
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/rk-XXXXXX"));
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("s.socket"));
        m_asked.clear();
    }

    void answersOneLinePerConnection_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");  // empty: none comes
        const QByteArray longest = "echo " + QByteArray(LocalServer::LongestLine - 6, 'x') + '\n';
        const QByteArray longer = "echo " + QByteArray(LocalServer::LongestLine - 5, 'x') + '\n';
        QTest::newRow("the request") << QByteArray("raise\n") << QByteArray("ok\n");
        QTest::newRow("a line it does not know") << QByteArray("lower\n") << QByteArray();
        QTest::newRow("a line without its end") << QByteArray("raise") << QByteArray();
        QTest::newRow("only the first line counts")
            << QByteArray("raise\nlower\n") << QByteArray("ok\n");
        QTest::newRow("the longest line") << longest << longest;
        QTest::newRow("a byte longer") << longer << QByteArray();
        QTest::newRow("far too long") << QByteArray(100000, 'r') << QByteArray();
    }
    void answersOneLinePerConnection() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        LocalServer server;
        QVERIFY2(Listen(server), qPrintable(server.ErrorString()));
        const std::optional<QByteArray> got =
            AskElsewhere(m_path, request, answer.isEmpty() ? NoAnswerDeadlineMs : AnswerDeadlineMs);
        if (answer.isEmpty()) {
            QVERIFY(!got);
        } else {
            QVERIFY(got);
            QCOMPARE(*got, answer);
        }
        // The server saw whole lines only, each once.
        const QByteArray firstLine = request.left(request.indexOf('\n') + 1);
        const bool whole = request.contains('\n') && firstLine.size() <= LocalServer::LongestLine;
        QCOMPARE(m_asked, whole ? QList<QByteArray>{firstLine} : QList<QByteArray>{});
    }

    void socketIsPrivateAndGoesWithTheServer() {
        // Even a process that lets everybody into its files gets a private socket.
        const mode_t umaskBefore = ::umask(0);
        auto server = std::make_unique<LocalServer>();
        const bool listening = Listen(*server);
        ::umask(umaskBefore);
        QVERIFY2(listening, qPrintable(server->ErrorString()));
        struct stat status {};
        QCOMPARE(::lstat(QFile::encodeName(m_path).constData(), &status), 0);
        QVERIFY(S_ISSOCK(status.st_mode));
        QCOMPARE(status.st_mode & 077, mode_t(0));

        server.reset();
        QVERIFY(!QFile::exists(m_path));
        QVERIFY(!AskElsewhere(m_path, "raise\n", NoAnswerDeadlineMs));
    }

    void takesOverALeftSocket() {
        // What a killed server leaves: the socket file, nobody listening.
        const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = AddressOf(m_path);
        QCOMPARE(::bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(left);
        QVERIFY(QFile::exists(m_path));
        QVERIFY(!AskElsewhere(m_path, "raise\n", NoAnswerDeadlineMs));

        LocalServer server;
        QVERIFY2(Listen(server), qPrintable(server.ErrorString()));
        QCOMPARE(AskElsewhere(m_path, "raise\n", AnswerDeadlineMs).value_or("none"), "ok\n");
    }

    void silentConnectionHoldsNobodyUp() {
        LocalServer server;
        QVERIFY2(Listen(server), qPrintable(server.ErrorString()));
        const int silent = Connect(m_path);
        QVERIFY(silent >= 0);
        QTest::qWait(50);  // accepted, waiting for its line
        QCOMPARE(AskElsewhere(m_path, "raise\n", AnswerDeadlineMs).value_or("none"), "ok\n");
        // Half a line, then nothing: still nobody else waits.
        QCOMPARE(::send(silent, "rai", 3, MSG_NOSIGNAL), ssize_t(3));
        QCOMPARE(AskElsewhere(m_path, "raise\n", AnswerDeadlineMs).value_or("none"), "ok\n");
        ::close(silent);
        QCOMPARE(m_asked.size(), 2);
    }

    void silentPeerIsLetGo_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing sent") << QByteArray();
        QTest::newRow("half a line") << QByteArray("rai");
    }
    void silentPeerIsLetGo() {
        QFETCH(QByteArray, sent);
        LocalServer server;
        QVERIFY2(Listen(server), qPrintable(server.ErrorString()));
        const int silent = Connect(m_path);
        QVERIFY(silent >= 0);
        if (!sent.isEmpty())
            QCOMPARE(::send(silent, sent.constData(), size_t(sent.size()), MSG_NOSIGNAL),
                     ssize_t(sent.size()));
        // Not at once: it has its time to send the rest.
        QCoreApplication::processEvents();
        QVERIFY(!ClosedByTheServer(silent));
        QTRY_VERIFY_WITH_TIMEOUT(ClosedByTheServer(silent), 20 * LocalServer::RequestDeadlineMs);
        ::close(silent);
        QVERIFY(m_asked.isEmpty());
    }

    void lineInPiecesIsAnswered() {
        LocalServer server;
        QVERIFY2(Listen(server), qPrintable(server.ErrorString()));
        const int asker = Connect(m_path);
        QVERIFY(asker >= 0);
        QCOMPARE(::send(asker, "ra", 2, MSG_NOSIGNAL), ssize_t(2));
        QCoreApplication::processEvents();  // the server reads the first piece
        QCOMPARE(::send(asker, "is", 2, MSG_NOSIGNAL), ssize_t(2));
        QCoreApplication::processEvents();
        QCOMPARE(::send(asker, "e\n", 2, MSG_NOSIGNAL), ssize_t(2));
        QCOMPARE(AnswerOn(asker), QByteArray("ok\n"));
        ::close(asker);
        QCOMPARE(m_asked, QList<QByteArray>{"raise\n"});
    }

    void floodOfSilentConnections() {
        LocalServer server;
        QVERIFY2(Listen(server), qPrintable(server.ErrorString()));
        const int before = OpenDescriptors();
        // More than the usual limit of 1,024 open files, all sent nothing.
        constexpr int Flood = 1100;
        SocketFlood flood({m_path}, Flood);
        QCOMPARE(flood.WaitUntilConnected(), Flood);

        // A request queued behind all of them is answered, and the server
        // keeps no more than a few of them open meanwhile.
        QCOMPARE(AskElsewhere(m_path, "raise\n", AnswerDeadlineMs).value_or("none"), "ok\n");
        QVERIFY2(OpenDescriptors() <= before + LocalServer::MostPeers,
                 qPrintable(QString::number(OpenDescriptors() - before)));
        // Those it waited for are let go while the flood still holds its ends.
        QTRY_COMPARE_WITH_TIMEOUT(OpenDescriptors(), before, 20 * LocalServer::RequestDeadlineMs);
        QVERIFY(flood.Running());
        QCOMPARE(AskElsewhere(m_path, "raise\n", AnswerDeadlineMs).value_or("none"), "ok\n");
        QCOMPARE(m_asked, (QList<QByteArray>{"raise\n", "raise\n"}));
    }

    void acceptsAgainOnceDescriptorsAreFree() {
        LocalServer server;
        QVERIFY2(Listen(server), qPrintable(server.ErrorString()));
        // Made first: no descriptor is left for anything once the limit is down.
        const int asker = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(asker >= 0);
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        const int lowestFree = ::dup(0);
        QVERIFY(lowestFree >= 0);
        ::close(lowestFree);
        rlimit exhausted = saved;
        exhausted.rlim_cur = rlim_t(lowestFree);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &exhausted), 0);

        const sockaddr_un address = AddressOf(m_path);
        const bool connected =
            ::connect(asker, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        const bool sent = connected && ::send(asker, "raise\n", 6, MSG_NOSIGNAL) == 6;
        QTest::qWait(300);  // the server finds no descriptor for it
        const bool answeredMeanwhile = !m_asked.isEmpty();
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        QVERIFY(connected);
        QVERIFY(sent);
        QVERIFY(!answeredMeanwhile);

        // Descriptors are free again: the queued request is answered.
        QCOMPARE(AnswerOn(asker), QByteArray("ok\n"));
        ::close(asker);
        QCOMPARE(AskElsewhere(m_path, "raise\n", AnswerDeadlineMs).value_or("none"), "ok\n");
    }

    void pathTooLongIsRefused() {
        const QString path = m_dir->filePath(QString(120, QLatin1Char('s')));
        LocalServer server;
        QVERIFY(!server.Listen(path, [](const QByteArray&) { return QByteArray("ok\n"); }));
        QVERIFY(!server.ErrorString().isEmpty());
        QVERIFY(!LocalServer::Ask(path, "raise\n", NoAnswerDeadlineMs));
    }

    void otherUserGetsNoAnswer() {
        if (::geteuid() != 0) QSKIP("needs root to ask as another user");
        LocalServer server;
        QVERIFY2(Listen(server), qPrintable(server.ErrorString()));
        // Open the way on purpose: the other end's user must be refused
        // even where the file's mode lets it connect.
        QCOMPARE(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(m_path).constData(), 0777), 0);
        const sockaddr_un address = AddressOf(m_path);

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Only system calls here: 0 when refused, 1 when answered, 2
            // when the socket could not be reached at all.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                ::_exit(2);
            (void)::send(fd, "raise\n", 6, MSG_NOSIGNAL);
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, AnswerDeadlineMs) != 1) ::_exit(4);
            char answer[8];
            ::_exit(::read(fd, answer, sizeof answer) > 0 ? 1 : 0);
        }
        int status = 0;
        QDeadlineTimer deadline(2 * AnswerDeadlineMs);
        pid_t ended = 0;
        while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && !deadline.hasExpired())
            QTest::qWait(10);
        if (ended != child) ::kill(child, SIGKILL);
        QCOMPARE(ended, child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(m_asked.isEmpty());
    }

private:
    // Answers "raise" with "ok" and echoes "echo" lines; notes every line.
    bool Listen(LocalServer& server) {
        return server.Listen(m_path, [this](const QByteArray& line) {
            m_asked << line;
            if (line == "raise\n") return QByteArray("ok\n");
            if (line.startsWith("echo ")) return line;
            return QByteArray();
        });
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QList<QByteArray> m_asked;
};

QTEST_GUILESS_MAIN(LocalServerTest)
#include "LocalServerTest.moc"
