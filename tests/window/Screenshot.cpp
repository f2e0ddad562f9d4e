// The README's picture: the real window on a real display (run it in Xvfb,
// scripts/screenshot does), unlocked with the test list's master password
// and an entry chosen, saved as the PNG named on the command line.

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "FormDriver.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s picture.png\n", argv[0]);
        return 2;
    }
    ListDir dir;
    dir.Write(FixtureList());
    FormDriver d(dir.Path());
    if (!d.Unlock()) {
        std::fprintf(stderr, "window_screenshot: the window did not unlock\n");
        return 1;
    }
    d.Key(Qt::Key_Down);
    d.Key(Qt::Key_Down);  // "Bank"
    // Let the paint reach the screen first.
    QTest::qWait(500);
    Form1& form = d.form();
    const QRect frame = form.frameGeometry();
    const QPixmap picture =
        form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "window_screenshot: could not save the picture\n");
        return 1;
    }
    return 0;
}
