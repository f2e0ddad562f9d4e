#include "SocketFlood.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cstring>
#include <vector>

#include "platform/OpenFileLimit.h"

namespace {

// Long enough for a loaded machine; a flood that stalls fails the test.
constexpr int ConnectedDeadlineMs = 30000;

}  // namespace

SocketFlood::SocketFlood(const QStringList& paths, int count) {
    std::vector<sockaddr_un> addresses;
    for (const QString& path : paths) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        if (size_t(native.size()) >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        addresses.push_back(address);
    }
    if (addresses.empty()) return;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return;
    m_child = ::fork();
    if (m_child != 0) {
        ::close(report[1]);
        if (m_child > 0)
            m_report = report[0];
        else
            ::close(report[0]);
        return;
    }
    // Only system calls from here on. The child needs more descriptors than
    // a usual soft limit gives.
    platform::RaiseOpenFileLimit();
    int made = 0;
    for (; made < count; ++made) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) break;
        const sockaddr_un& address = addresses[size_t(made) % addresses.size()];
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) break;
    }
    (void)!::write(report[1], &made, sizeof made);
    for (;;) ::pause();
}

SocketFlood::~SocketFlood() {
    if (m_report >= 0) ::close(m_report);
    if (m_child <= 0) return;
    ::kill(m_child, SIGKILL);
    ::waitpid(m_child, nullptr, 0);
}

int SocketFlood::WaitUntilConnected() {
    if (m_report < 0) return -1;
    const QDeadlineTimer deadline(ConnectedDeadlineMs);
    while (!deadline.hasExpired()) {
        pollfd ready{m_report, POLLIN, 0};
        if (::poll(&ready, 1, 0) == 1) {
            int made = -1;
            const bool read = ::read(m_report, &made, sizeof made) == ssize_t(sizeof made);
            ::close(m_report);  // not counted among this process's descriptors
            m_report = -1;
            return read ? made : -1;
        }
        QTest::qWait(10);
    }
    return -1;
}

bool SocketFlood::Running() const {
    return m_child > 0 && ::waitpid(m_child, nullptr, WNOHANG) == 0;
}

QStringList WindowSockets(const QString& runtimeDir) {
    const QDir claims(runtimeDir + QStringLiteral("/riegelkammer"));
    QStringList sockets;
    for (const QString& name : claims.entryList({QStringLiteral("*.socket")}, QDir::System))
        sockets << claims.filePath(name);
    return sockets;
}

int OpenDescriptors(const QString& process) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(process))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}
