// Ending the program: the exit button and the close box both end the event
// loop at once. Kept apart from the other tests, since an ended event loop
// stays ended for the rest of the process.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cerrno>

#include "FormDriver.h"
#include "window/MessageBox.h"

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

const QString LeaveQuestion =
    QStringLiteral("Die letzte Änderung konnte nicht gespeichert werden. Trotzdem beenden?");

// Rewrites fail, as on a full disk, until the fake is healed; the attempts
// are its calls that make a temporary file.
struct FailingOps : FakeFiles {
    FailingOps() { Fail(Call::CreateTemp, ENOSPC); }
    int Attempts() const { return Count(Call::CreateTemp); }
};

// A window with a saved entry that is not in the file yet.
void SaveFails(FormDriver& d, FailingOps& ops) {
    if (!d.Unlock()) qFatal("no unlock");
    d.Click(d.Text(3));
    d.Type(QStringLiteral("Neu"));
    d.Click(d.Button("Command2"));
    if (ops.Attempts() != 1 || MessageBox::History().size() != 1) qFatal("the save did not fail");
    MessageBox::ClearHistory();
}

enum class Leave { ExitButton, CloseBox };

void LeaveBy(FormDriver& d, Leave how) {
    if (how == Leave::ExitButton) {
        d.Click(d.Command1());
    } else {
        d.form().close();
    }
}

}  // namespace

Q_DECLARE_METATYPE(Leave)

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

    void init() {
        MessageBox::SetScripted(true);
        MessageBox::ClearHistory();
    }

    void leaving_data() {
        QTest::addColumn<Leave>("how");
        QTest::newRow("exit button") << Leave::ExitButton;
        QTest::newRow("close box") << Leave::CloseBox;
    }

    // A change that is not in the file: leaving first tries the rewrite
    // again, and ends at once when it works.
    void leavingWritesWhatIsPending_data() { leaving_data(); }
    void leavingWritesWhatIsPending() {
        QFETCH(Leave, how);
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FailingOps ops;
        FormDriver d(dir.Path(), ops);
        SaveFails(d, ops);
        ops.Heal();
        QTimer::singleShot(0, [&d, how] { LeaveBy(d, how); });
        QCOMPARE(RunEventLoop(), 0);
        QVERIFY(!d.form().isVisible());
        QCOMPARE(ops.Attempts(), 2);
        QCOMPARE(dir.Read(), stored + Line("Neu", "", "", FixtureKey));
        QVERIFY(MessageBox::History().isEmpty());
    }

    // The rewrite fails again: the user is asked, and "Nein" keeps the
    // window open with the entry; leaving again tries again.
    void leavingAsksWhenTheRewriteFailsAgain_data() { leaving_data(); }
    void leavingAsksWhenTheRewriteFailsAgain() {
        QFETCH(Leave, how);
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FailingOps ops;
        FormDriver d(dir.Path(), ops);
        SaveFails(d, ops);

        MessageBox::QueueAnswer(false);
        LeaveBy(d, how);
        QCOMPARE(ops.Attempts(), 2);
        QCOMPARE(MessageBox::History().size(), 1);
        QCOMPARE(MessageBox::History()[0].kind, MessageBox::Kind::Question);
        QCOMPARE(MessageBox::History()[0].text, LeaveQuestion);
        QTest::qWait(50);  // a close posted by mistake would arrive now
        QVERIFY(d.form().isVisible());
        QCOMPARE(d.Names().last(), QStringLiteral("Neu"));
        QCOMPARE(dir.Read(), stored);

        // "Ja" ends the program without the entry.
        MessageBox::QueueAnswer(true);
        QTimer::singleShot(0, [&d, how] { LeaveBy(d, how); });
        QCOMPARE(RunEventLoop(), 0);
        QVERIFY(!d.form().isVisible());
        QCOMPARE(ops.Attempts(), 3);
        QCOMPARE(MessageBox::History().size(), 2);
        QCOMPARE(dir.Read(), stored);
    }

    // The real question: question icon, "Ja" and "Nein", "Nein" the default,
    // so that Enter keeps the window open.
    void realLeaveQuestionDefaultsToNo() {
        MessageBox::SetScripted(false);
        ListDir dir;
        dir.Write(FixtureList());
        FailingOps ops;
        FormDriver d(dir.Path(), ops);
        MessageBox::SetScripted(true);
        SaveFails(d, ops);
        MessageBox::SetScripted(false);

        SeenBox box;
        AnswerNextBox(box, Qt::Key_Return, &d.form());
        d.Click(d.Command1());
        QVERIFY(box.seen);
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.buttons, (QStringList{QStringLiteral("Ja"), QStringLiteral("Nein")}));
        QCOMPARE(box.defaultButton, QStringLiteral("Nein"));
        QTest::qWait(50);
        QVERIFY(d.form().isVisible());
    }
};

QTEST_MAIN(ExitTest)
#include "ExitTest.moc"
