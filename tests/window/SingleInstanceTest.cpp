// One window per list, inside one process: which paths name the same list,
// and a second claim that brings the first window to the front.

#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <future>
#include <thread>

#include "FormDriver.h"
#include "window/SingleInstance.h"

namespace fs = std::filesystem;

namespace {

// Claims the list on a thread of its own, as a second process would: the
// holder answers from this thread's event loop, which must keep running.
SingleInstance::Outcome ClaimElsewhere(const fs::path& listPath) {
    auto claim = std::async(std::launch::async, [listPath] {
        SingleInstance other(listPath);
        return other.Claim();
    });
    while (claim.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(10);
    return claim.get();
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void pathsToOneListGiveOneClaim_data() {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("same");
        QTest::newRow("the same path") << "real/RegeditX.dll" << true;
        QTest::newRow("through a linked directory") << "linked/RegeditX.dll" << true;
        QTest::newRow("with . and ..") << "real/./../real/RegeditX.dll" << true;
        QTest::newRow("a link to the file") << "elsewhere/RegeditX.dll" << true;
        QTest::newRow("another directory") << "other/RegeditX.dll" << false;
    }
    void pathsToOneListGiveOneClaim() {
        QFETCH(QString, other);
        QFETCH(bool, same);
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        fs::create_directories(root / "real");
        fs::create_directories(root / "other");
        fs::create_directories(root / "elsewhere");
        fs::create_directory_symlink(root / "real", root / "linked");
        QFile list(QString::fromStdString((root / "real" / "RegeditX.dll").string()));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.close();
        fs::create_symlink(root / "real" / "RegeditX.dll", root / "elsewhere" / "RegeditX.dll");

        const QString first = SingleInstance::ClaimName(root / "real" / "RegeditX.dll");
        const QString second = SingleInstance::ClaimName(root / other.toStdString());
        QCOMPARE(first == second, same);

        // And the claims behave accordingly.
        SingleInstance holder(root / "real" / "RegeditX.dll");
        QCOMPARE(holder.Claim(), SingleInstance::Outcome::Claimed);
        SingleInstance later(root / other.toStdString());
        if (!same) QCOMPARE(later.Claim(), SingleInstance::Outcome::Claimed);
    }

    void secondStartBringsTheWindowForward() {
        ListDir dir;
        dir.Write(FixtureList());
        const fs::path listPath = dir.Path().toStdString();
        FormDriver d(dir.Path());
        SingleInstance holder(listPath);
        QCOMPARE(holder.Claim(), SingleInstance::Outcome::Claimed);
        holder.SetWindow(&d.form());
        int raised = 0;
        connect(&holder, &SingleInstance::Raised, this, [&raised] { ++raised; });

        // Another window takes the front, and the list's window is minimised.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        d.form().showMinimized();
        QTRY_VERIFY(!d.form().isActiveWindow());

        QCOMPARE(ClaimElsewhere(listPath), SingleInstance::Outcome::HandedOver);
        QCOMPARE(raised, 1);
        QTRY_VERIFY(d.form().isActiveWindow());
        QVERIFY(!d.form().isMinimized());
        QVERIFY(d.form().isVisible());
    }

    void claimEndsWithItsHolder() {
        ListDir dir;
        const fs::path listPath = dir.Path().toStdString();
        {
            SingleInstance holder(listPath);
            QCOMPARE(holder.Claim(), SingleInstance::Outcome::Claimed);
        }
        SingleInstance next(listPath);
        QCOMPARE(next.Claim(), SingleInstance::Outcome::Claimed);
    }

private:
    QTemporaryDir m_runtime;
};

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
