// Riegelkammer: one window, Form1, for the whole run.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/QtTranslation.h"
#include "app/SingleInstance.h"
#include "platform/CoreDumps.h"
#include "platform/OpenFileLimit.h"
#include "store/ListFile.h"
#include "store/WindowsPlace.h"
#include "window/Form1.h"
#include "window/MessageBox.h"
#include "window/Pictures.h"

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Qt aborts without a display; say so plainly instead.
bool DisplayMissing() {
    if (Set("QT_QPA_PLATFORM")) return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !Set("DISPLAY") && !Set("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

// The list stays safe without the claim: saves still merge what another
// window wrote.
void NoClaim(const SingleInstance& instance) {
    std::fprintf(stderr, "riegelkammer: %s; ein zweites Fenster kann diese Liste öffnen.\n",
                 qPrintable(instance.Reason()));
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything is deciphered: a crash must not write the list to disk.
    if (!platform::ForbidCoreDumps())
        std::fprintf(stderr, "riegelkammer: Speicherabbilder ließen sich nicht abschalten.\n");
    // The window, its sockets and a save each need descriptors of their own;
    // a burst of them must not meet the usual 1,024 where more are allowed.
    if (!platform::RaiseOpenFileLimit())
        std::fprintf(stderr, "riegelkammer: Die Grenze offener Dateien ließ sich nicht anheben.\n");
    if (DisplayMissing()) {
        std::fprintf(stderr,
                     "riegelkammer: Es gibt keine Anzeige, auf der das Fenster erscheinen kann.\n"
                     "Ohne Desktop starten Sie es in einem virtuellen:\n"
                     "    xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    QApplication app(argc, argv);

    // For tests of the claim: say on standard output what the start does.
    const bool report = Set("RIEGELKAMMER_REPORT");
    if (report) std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // One window per list: a second start brings the first to the front.
    // Claimed before the application is renamed, so that the claim names
    // the program as the system knows it, and before the window is made, so
    // that a second start during this one's start-up finds the claim.
    const std::filesystem::path listPath = ListFile::Path();
    SingleInstance instance(listPath);
    if (report) QObject::connect(&instance, &SingleInstance::Waiting, [] { std::puts("waiting"); });
    bool claimed = false;
    switch (instance.Claim()) {
        case SingleInstance::Outcome::Claimed:
            claimed = true;
            break;
        case SingleInstance::Outcome::HandedOver:
            return 0;
        case SingleInstance::Outcome::NoClaim:
            NoClaim(instance);
            break;
        case SingleInstance::Outcome::HolderSilent:
            std::fprintf(stderr, "riegelkammer: %s.\n", qPrintable(instance.Reason()));
            return 1;
    }
    if (report && claimed) std::puts("claimed");
    // For tests of the start-up order: hold here, the list claimed and no
    // window yet, until a line arrives on standard input.
    if (Set("RIEGELKAMMER_HOLD_BEFORE_WINDOW")) {
        for (int c = std::getchar(); c != EOF && c != '\n';) c = std::getchar();
    }
    QApplication::setApplicationName(QString::fromLatin1(Form1::Title));
    // Docks and Wayland compositors match the window to its desktop entry
    // and icon by this id; packaging/ installs them under the same name.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.riegelkammer.Riegelkammer"));
    QApplication::setWindowIcon(AppIcon());
    // Before the window: installed later, it would make Qt repaint the whole
    // window for the change of language, which costs more than the loading.
    InstallQtTranslation(app);

    Form1 form(listPath);
    instance.SetWindow(&form);

    // For tests of the claim: say when the window is painted and whether it
    // is active after another start brought it forward.
    if (report) {
        QObject::connect(&form, &Form1::FirstPainted, &app, [] { std::puts("window"); });
        QObject::connect(&instance, &SingleInstance::Raised, &app, [&form] {
            // Activation arrives as an event of its own.
            QTimer::singleShot(200, &form, [&form] {
                std::puts(form.isActiveWindow() ? "front active" : "front inactive");
            });
        });
    }

    // The sockets on which later starts reach this window follow its first
    // paint, which does not need them; a later start waits for them
    // meanwhile. For measurements of the start-up, the program ends at that
    // point instead.
    const char* quit = std::getenv("RIEGELKAMMER_QUIT_AFTER_FIRST_PAINT");
    if (quit != nullptr && std::strcmp(quit, "1") == 0) {
        QObject::connect(&form, &Form1::FirstPainted, &app, &QApplication::quit,
                         Qt::QueuedConnection);
    } else {
        QObject::connect(
            &form, &Form1::FirstPainted, &app,
            [&instance, claimed, report] {
                if (!claimed) return;
                if (!instance.Listen()) {
                    NoClaim(instance);
                } else if (report) {
                    std::puts("listening");
                }
            },
            Qt::QueuedConnection);
    }

    // On Windows an old list in the Windows folder is copied to the list's
    // own place once, and the user is told where it came from; elsewhere
    // there is nothing to take over.
    const WindowsPlace::TakeOver takenOver =
        WindowsPlace::TakeOverOldList(FileOps::System(), listPath);
    if (takenOver.outcome != WindowsPlace::TakeOver::Outcome::Nothing) {
        const QString told = QString::fromStdString(takenOver.message);
        const bool copied = takenOver.outcome == WindowsPlace::TakeOver::Outcome::Copied;
        QTimer::singleShot(0, &form, [&form, told, copied] {
            if (copied) {
                MessageBox::Inform(&form, told);
            } else {
                MessageBox::Warn(&form, told);
            }
        });
    }

    form.show();
    return app.exec();
}
