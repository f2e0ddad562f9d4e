// The settings file: what it sets, and what is said on standard error about
// what it holds that cannot be used.

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>
#include <chrono>
#include <cstdio>

#include "FormDriver.h"
#include "window/Settings.h"

namespace {

// What Settings::Load writes to standard error (file descriptor 2).
QByteArray StandardErrorOf(Settings& loaded) {
    QTemporaryFile capture;
    if (!capture.open()) qFatal("no temporary file");
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(capture.handle(), 2);
    loaded = Settings::Load();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    capture.seek(0);
    return capture.readAll();
}

}  // namespace

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void load_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("idle");
        QTest::addColumn<int>("clipboard");
        // %1 the file's path; one line each.
        QTest::addColumn<QStringList>("warnings");
        const QString badIdle = QStringLiteral(
            "riegelkammer: Der Wert von IdleLockSeconds in %1 ist keine ganze Zahl von 0 bis "
            "2147483 und wird übergangen; es gilt 300.");
        const QString badClipboard = QStringLiteral(
            "riegelkammer: Der Wert von ClipboardClearSeconds in %1 ist keine ganze Zahl von 1 bis "
            "2147483 und wird übergangen; es gilt 30.");
        const QString unknown = QStringLiteral(
            "riegelkammer: Die Einstellung %2 in %1 ist unbekannt und wird übergangen.");
        QTest::newRow("no file") << QByteArray() << 300 << 30 << QStringList{};
        QTest::newRow("empty file") << QByteArray("") << 300 << 30 << QStringList{};
        QTest::newRow("both set") << QByteArray("IdleLockSeconds=60\nClipboardClearSeconds=5\n")
                                  << 60 << 5 << QStringList{};
        QTest::newRow("in the General group, spaced")
            << QByteArray("[General]\nIdleLockSeconds = 45 \n") << 45 << 30 << QStringList{};
        QTest::newRow("idle lock off")
            << QByteArray("IdleLockSeconds=0\n") << 0 << 30 << QStringList{};
        QTest::newRow("the largest")
            << QByteArray("IdleLockSeconds=2147483\n") << 2147483 << 30 << QStringList{};
        for (const char* value : {"fünf", "-5", "2147484", "1,5", "1.5", "", "0x10", "+5"}) {
            QTest::addRow("IdleLockSeconds=%s", value)
                << QByteArray("IdleLockSeconds=") + value + "\nClipboardClearSeconds=7\n"
                << 300 << 7 << QStringList{badIdle};
        }
        QTest::newRow("no clearing at all")
            << QByteArray("ClipboardClearSeconds=0\n") << 300 << 30 << QStringList{badClipboard};
        QTest::newRow("both bad") << QByteArray("IdleLockSeconds=x\nClipboardClearSeconds=y\n")
                                  << 300 << 30 << QStringList{badIdle, badClipboard};
        QTest::newRow("a misspelt key")
            << QByteArray("IdleLockSecond=60\n") << 300 << 30
            << QStringList{unknown.arg(QStringLiteral("%1"), QStringLiteral("IdleLockSecond"))};
        QTest::newRow("in another group")
            << QByteArray("[Fenster]\nIdleLockSeconds=60\n") << 300 << 30
            << QStringList{
                   unknown.arg(QStringLiteral("%1"), QStringLiteral("Fenster/IdleLockSeconds"))};
    }
    void load() {
        QFETCH(QByteArray, file);
        QFETCH(int, idle);
        QFETCH(int, clipboard);
        QFETCH(QStringList, warnings);
        const SettingsFile settings(file);
        QCOMPARE(Settings::FilePath(), settings.Path());
        Settings loaded;
        const QByteArray said = StandardErrorOf(loaded);
        QCOMPARE(loaded.idleLock, std::chrono::seconds(idle));
        QCOMPARE(loaded.clipboardClear, std::chrono::seconds(clipboard));
        QStringList expected;
        for (const QString& warning : warnings) expected << warning.arg(settings.Path());
        QStringList lines = QString::fromUtf8(said).split(QLatin1Char('\n'));
        if (lines.last().isEmpty()) lines.removeLast();
        QCOMPARE(lines, expected);
    }

    // Nothing to read where the file should be: the defaults, and why.
    void aDirectoryInPlaceOfTheFile() {
        const SettingsFile settings;
        QVERIFY(QDir().mkpath(settings.Path()));
        Settings loaded;
        const QByteArray said = StandardErrorOf(loaded);
        QCOMPARE(loaded.idleLock, std::chrono::seconds(300));
        QCOMPARE(loaded.clipboardClear, std::chrono::seconds(30));
        QCOMPARE(QString::fromUtf8(said),
                 QStringLiteral("riegelkammer: Die Einstellungen in %1 konnten nicht gelesen "
                                "werden; es gelten die Voreinstellungen.\n")
                     .arg(settings.Path()));
    }
};

QTEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
