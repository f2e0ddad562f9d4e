// Ending the program: the exit button and the close box both end the event
// loop at once. Kept apart from the other tests, since an ended event loop
// stays ended for the rest of the process.

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "FormDriver.h"

namespace {

// Counts the close events a window gets.
class CloseCounter : public QObject {
public:
    int closes = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) ++closes;
        return false;
    }
};

// Runs the application's event loop as main does, with a way out should the
// program fail to end.
int RunEventLoop() {
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    stuck.start(10000);
    return QApplication::exec();
}

}  // namespace

class ExitTest : public QObject {
    Q_OBJECT

private slots:
    void exitButtonEndsTheProgram() {
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        CloseCounter counter;
        d.form().installEventFilter(&counter);
        d.Type(QStringLiteral("abc"));
        QTimer::singleShot(0, [&d] { d.Click(d.Command1()); });
        QCOMPARE(RunEventLoop(), 0);
        QVERIFY(!d.form().isVisible());
        // Pressing the button took the focus from Text1 first.
        QVERIFY(d.form().IsUnlocked());
        // The close was posted to our window; it arrives once events run again.
        QCOMPARE(counter.closes, 0);
        QTRY_COMPARE(counter.closes, 1);
    }

    void closeBoxEndsTheProgram() {
        ListDir dir;
        FormDriver d(dir.Path());
        QTimer::singleShot(0, &d.form(), &QWidget::close);
        QCOMPARE(RunEventLoop(), 0);
        QVERIFY(!d.form().isVisible());
    }
};

QTEST_MAIN(ExitTest)
#include "ExitTest.moc"
