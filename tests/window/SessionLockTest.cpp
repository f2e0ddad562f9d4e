// The lock of the desktop session, through a D-Bus session bus of the
// test's own (the test runs under dbus-run-session): the screen saver's
// ActiveChanged(true) and logind's Lock for this session, played by
// connections of the test that own the services' names.

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

#include "FormDriver.h"
#include "window/MessageBox.h"
#include "window/SessionLockWatcher.h"

namespace {

const QString ScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");

QDBusConnection Connection(const char* name) {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromLatin1(name));
}

void ActiveChanged(QDBusConnection& from, bool active,
                   const QString& path = QStringLiteral("/org/freedesktop/ScreenSaver")) {
    QDBusMessage signal =
        QDBusMessage::createSignal(path, ScreenSaver, QStringLiteral("ActiveChanged"));
    signal << active;
    from.send(signal);
}

void SessionLock(QDBusConnection& from, const QString& path) {
    from.send(QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.login1.Session"),
                                         QStringLiteral("Lock")));
}

// Everything from sent until now has reached the watching connection and
// its receivers: each bus daemon answers a connection in the order it sent.
void Delivered(QDBusConnection& from, QDBusConnection& watching) {
    from.interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus"));
    watching.interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Sends until the spy has seen one signal, then lets everything sent arrive
// and forgets it: from then on, each signal counts.
template <typename Send>
bool Heard(QSignalSpy& spy, QDBusConnection& from, QDBusConnection& watching, Send send) {
    for (int i = 0; i < 100 && spy.isEmpty(); ++i) {
        send();
        spy.wait(50);
    }
    if (spy.isEmpty()) return false;
    Delivered(from, watching);
    spy.clear();
    return true;
}

}  // namespace

// logind's manager, as far as the watcher asks it.
class FakeLogin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList asked;
public slots:
    QDBusObjectPath GetSession(const QString& id) {
        asked << id;
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/login1/session/") + id);
    }
};

class SessionLockTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "run under dbus-run-session: there is no session bus");
    }
    void init() {
        MessageBox::SetScripted(true);
        MessageBox::ClearHistory();
    }

    // Only ActiveChanged(true), only from the owner of the screen saver's
    // name, on either path desktops use.
    void theScreenSaver() {
        QDBusConnection saver = Connection("saver");
        QDBusConnection other = Connection("other");
        QVERIFY(saver.registerService(ScreenSaver));
        QDBusConnection watching = Connection("watching");
        SessionLockWatcher watcher(watching, QDBusConnection(QStringLiteral("none")), nullptr);
        QSignalSpy locked(&watcher, &SessionLockWatcher::Locked);
        QVERIFY(Heard(locked, saver, watching, [&] { ActiveChanged(saver, true); }));

        ActiveChanged(saver, false);
        ActiveChanged(other, true);  // not the screen saver
        Delivered(other, watching);
        ActiveChanged(saver, true, QStringLiteral("/ScreenSaver"));
        QVERIFY(locked.wait(5000));
        Delivered(saver, watching);
        QCOMPARE(locked.size(), 1);
        QVERIFY(saver.unregisterService(ScreenSaver));
    }

    // logind's Lock of this session, not of another: the session named by
    // XDG_SESSION_ID, or else the one logind takes for the caller's.
    void logind_data() {
        QTest::addColumn<QByteArray>("sessionId");
        QTest::addColumn<QString>("asked");
        QTest::newRow("XDG_SESSION_ID") << QByteArray("c7") << QStringLiteral("c7");
        QTest::newRow("none given") << QByteArray() << QStringLiteral("auto");
    }
    void logind() {
        QFETCH(QByteArray, sessionId);
        QFETCH(QString, asked);
        if (sessionId.isEmpty()) {
            qunsetenv("XDG_SESSION_ID");
        } else {
            qputenv("XDG_SESSION_ID", sessionId);
        }
        QDBusConnection login = Connection("login");
        FakeLogin manager;
        QVERIFY(login.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                                     QDBusConnection::ExportAllSlots));
        QVERIFY(login.registerService(QStringLiteral("org.freedesktop.login1")));
        QDBusConnection watching = Connection("system");
        SessionLockWatcher watcher(QDBusConnection(QStringLiteral("none")), watching, nullptr);
        QSignalSpy locked(&watcher, &SessionLockWatcher::Locked);
        const QString ours = QStringLiteral("/org/freedesktop/login1/session/") + asked;
        QVERIFY(Heard(locked, login, watching, [&] { SessionLock(login, ours); }));
        QCOMPARE(manager.asked, QStringList{asked});

        SessionLock(login, QStringLiteral("/org/freedesktop/login1/session/c8"));
        SessionLock(login, ours);
        QVERIFY(locked.wait(5000));
        Delivered(login, watching);
        QCOMPARE(locked.size(), 1);
        QVERIFY(login.unregisterService(QStringLiteral("org.freedesktop.login1")));
        qunsetenv("XDG_SESSION_ID");
    }

    // The window on the session bus: locked as by "Anwender wechseln", the
    // typed entry kept, our copy taken off the clipboard.
    void theWindowLocks() {
        QDBusConnection saver = Connection("saver");
        QVERIFY(saver.registerService(ScreenSaver));
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Key(Qt::Key_Down);
        d.TypeNewEntry(QStringLiteral("Neu"), QString(), QString());
        d.Key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Sommer2024"));

        for (int i = 0; i < 100 && d.form().IsUnlocked(); ++i) {
            ActiveChanged(saver, true);
            QTest::qWait(50);
        }
        const QString wrong = NotLockedAway(d);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(d.Text(3)->text(), QStringLiteral("Neu"));
        QVERIFY(d.Unlock());
        d.Click(d.Button("Command2"));
        QCOMPARE(dir.Read(), stored + Line("Neu", "", "", FixtureKey));
        QVERIFY(saver.unregisterService(ScreenSaver));
    }
};

QTEST_MAIN(SessionLockTest)
#include "SessionLockTest.moc"
