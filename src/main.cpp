// Riegelkammer: one window, Form1, for the whole run.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/CoreDumps.h"
#include "store/ListFile.h"
#include "window/Form1.h"
#include "window/Pictures.h"
#include "window/QtTranslation.h"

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

}  // namespace

int main(int argc, char** argv) {
    // Before anything is deciphered: a crash must not write the list to disk.
    if (!platform::ForbidCoreDumps())
        std::fprintf(stderr, "riegelkammer: core dumps could not be switched off\n");
    if (DisplayMissing()) {
        std::fprintf(stderr,
                     "riegelkammer: there is no display to show the window on.\n"
                     "Without a desktop, start it in a virtual one:\n"
                     "    xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(Form1::Title));
    // Docks and Wayland compositors match the window to its desktop entry
    // and icon by this id; packaging/ installs them under the same name.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.riegelkammer.Riegelkammer"));
    QApplication::setWindowIcon(AppIcon());
    InstallQtTranslation(app);

    Form1 form(ListFile::Path());

    // For measurements: end after the first paint.
    const char* quit = std::getenv("RIEGELKAMMER_QUIT_AFTER_FIRST_PAINT");
    if (quit != nullptr && std::strcmp(quit, "1") == 0)
        QObject::connect(&form, &Form1::FirstPainted, &app, &QApplication::quit,
                         Qt::QueuedConnection);

    form.show();
    return app.exec();
}
