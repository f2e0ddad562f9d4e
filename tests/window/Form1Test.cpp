// The window driven with real key and mouse events, from start-up through
// unlock, show, save, delete, change of user and every refusal.

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFontMetricsF>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <memory>

#include "FormDriver.h"
#include "cipher/Modul_Glo.h"
#include "model/KeyRules.h"
#include "window/CaptionLabel.h"
#include "window/Cp1252.h"
#include "window/MessageBox.h"
#include "window/Pictures.h"

namespace {

const QStringList FixtureNames = {QStringLiteral("Mailserver"), QStringLiteral("Bank"),
                                  QStringLiteral("Forum")};

QByteArray FullList() {
    QByteArray bytes;
    for (int row = 0; row < EntryTables::Rows; ++row) bytes += "Xa##Xb##Xc\r\n";
    return bytes;
}

QRgb PixelOf(QWidget* widget, QPoint at) {
    return widget->grab().toImage().pixel(at);
}

// Writes fail, as on a full disk, until the fake is healed.
struct FailingOps : FakeFiles {
    FailingOps() { Fail(Call::Write, ENOSPC); }
};

// A few bytes of the list are read, then reading fails.
struct FailingReads : FakeFiles {
    FailingReads() {
        readChunk = 5;
        Fail(Call::Read, EIO, {}, 1);
    }
};

// A disk slow to answer: the first read of a load takes a tenth of a
// second, long enough for the window to repaint while it loads.
struct SlowDisk : FakeFiles {
    long Read(int fd, char* data, std::size_t size) override {
        if (!m_waited) QThread::msleep(100);
        m_waited = true;
        return FakeFiles::Read(fd, data, size);
    }

private:
    bool m_waited = false;
};

}  // namespace

class Form1Test : public QObject {
    Q_OBJECT

private slots:
    void init() {
        MessageBox::SetScripted(true);
        MessageBox::ClearHistory();
    }

    void startUpWindow() {
        ListDir dir;
        FormDriver d(dir.Path());
        Form1& form = d.form();
        QCOMPARE(form.windowTitle(), QStringLiteral("Riegelkammer"));
        QCOMPARE(form.size(), QSize(477, 293));
        QCOMPARE(form.frameGeometry().center(), form.screen()->geometry().center());
        QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(form.minimumSize() != form.maximumSize());
        QCOMPARE(form.windowIcon().pixmap(32, 32).size(), QSize(32, 32));

        QCOMPARE(QApplication::focusWidget(), d.Text(1));
        QVERIFY(d.Text(1)->isEnabled());
        for (int n : {2, 3, 4, 5, 6})
            QVERIFY2(!d.Text(n)->isEnabled(), qPrintable(QString::number(n)));
        for (int n : {1, 2, 3, 4, 5, 6}) QVERIFY(d.Text(n)->text().isEmpty());
        QCOMPARE(d.Combo1()->count(), 0);
        QVERIFY(!d.Combo1()->isEditable());
        QVERIFY(!form.IsUnlocked());
    }

    void windowFontStaysInTheWindow() {
        const QFont desktop = QGuiApplication::font();
        ListDir dir;
        FormDriver d(dir.Path());
        Form1& form = d.form();
        QCOMPARE(QGuiApplication::font(), desktop);

        // The window and all its controls, the drop-down's list included,
        // draw in the window font: 11 pixels of the desktop's family.
        const QFontInfo window(form.font());
        QCOMPARE(window.pixelSize(), 11);
        QCOMPARE(window.family(), QFontInfo(desktop).family());
        QWidgetList controls;
        for (QWidget* control : form.findChildren<QWidget*>()) {
            if (!control->isWindow()) controls << control;
        }
        controls << d.Combo1()->view();
        QVERIFY(controls.size() >= 19 + 1);  // the window's controls and the list
        for (QWidget* control : controls) {
            QVERIFY2(control->font() == form.font(),
                     qPrintable(control->objectName() + QLatin1Char(' ') +
                                control->metaObject()->className()));
        }

        // Windows made later, message boxes and menus, keep the desktop's font.
        const int desktopSize = QFontInfo(desktop).pixelSize();
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Riegelkammer"), QStringLiteral("x"),
                        QMessageBox::NoButton, &form);
        QCOMPARE(QFontInfo(box.font()).pixelSize(), desktopSize);
        std::unique_ptr<QMenu> menu(d.Text(3)->createStandardContextMenu());
        QCOMPARE(QFontInfo(menu->font()).pixelSize(), desktopSize);
    }

    void controlGeometryAndText_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text");
        // Twips / 15: left, top, width, height in pixels.
        QTest::newRow("Label10") << "Label10" << QRect(8, 24, 217, 17)
                                 << "Bitte tragen Sie zuerst Ihr Hauptpasswort ein:";
        QTest::newRow("Text1") << "Text1" << QRect(232, 24, 129, 19) << "";
        QTest::newRow("Label8") << "Label8" << QRect(368, 24, 105, 17) << "Anwender wechseln";
        QTest::newRow("Line1") << "Line1" << QRect(8, 56, 464, 1) << "";
        QTest::newRow("Label2") << "Label2" << QRect(8, 80, 169, 17)
                                << "Programm aus der Liste wählen:";
        QTest::newRow("Combo1") << "Combo1" << QRect(8, 96, 169, 21) << "";
        QTest::newRow("Label7") << "Label7" << QRect(8, 128, 201, 17) << "Benutzername:";
        QTest::newRow("Text6") << "Text6" << QRect(8, 144, 169, 19) << "";
        QTest::newRow("Label3") << "Label3" << QRect(8, 176, 201, 17)
                                << "Passwort des ausgewählten Programmes:";
        QTest::newRow("Text2") << "Text2" << QRect(8, 192, 169, 19) << "";
        QTest::newRow("Label4") << "Label4" << QRect(280, 80, 209, 17)
                                << "Neues Programm in die Liste übertragen:";
        QTest::newRow("Text3") << "Text3" << QRect(280, 96, 169, 19) << "";
        QTest::newRow("Label6") << "Label6" << QRect(280, 128, 201, 17) << "Benutzername:";
        QTest::newRow("Text4") << "Text4" << QRect(280, 144, 169, 19) << "";
        QTest::newRow("Label5") << "Label5" << QRect(280, 176, 201, 17)
                                << "Passwort des neuen Programmes:";
        QTest::newRow("Text5") << "Text5" << QRect(280, 192, 169, 19) << "";
        QTest::newRow("Label9") << "Label9" << QRect(24, 224, 105, 17) << "Eintrag löschen";
        QTest::newRow("Command2") << "Command2" << QRect(320, 224, 105, 17) << "Eintrag speichern";
        QTest::newRow("Command1") << "Command1" << QRect(376, 256, 89, 33) << "";
    }

    void controlGeometryAndText() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        ListDir dir;
        FormDriver d(dir.Path());
        auto* control = d.form().findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QCOMPARE(control->geometry(), rect);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), text);
            // Every caption is readable: it fits its rectangle inside the window.
            const int room = std::min(rect.width(), 477 - rect.x());
            auto* caption = qobject_cast<CaptionLabel*>(label);
            QVERIFY(caption != nullptr);
            QVERIFY2(QFontMetricsF(label->font()).horizontalAdvance(text) * caption->Narrowing() <=
                         room + 0.01,
                     qPrintable(text));
        }
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            QVERIFY(button->text().isEmpty());
    }

    void controlLooks() {
        ListDir dir;
        FormDriver d(dir.Path());
        QLineEdit* text1 = d.Text(1);
        QCOMPARE(text1->echoMode(), QLineEdit::Password);
        QVERIFY(!text1->testAttribute(Qt::WA_InputMethodEnabled));
        d.Type(QStringLiteral("ab"));
        QCOMPARE(text1->displayText(), QStringLiteral("**"));

        const QString tip = QStringLiteral(
            "Tritt ein Schreibfehler auf, löschen Sie das ganze Wort und beginnen Sie erneut.");
        for (int n : {3, 4, 5}) {
            QCOMPARE(d.Text(n)->toolTip(), tip);
            QCOMPARE(d.Text(n)->maxLength(), 100);
        }

        for (const char* name : {"Label8", "Label9", "Command2"}) {
            LabelButton* button = d.Button(name);
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            QCOMPARE(button->palette().color(QPalette::WindowText), QColor(Qt::white));
            QCOMPARE(button->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            QVERIFY(!button->autoFillBackground());
            QCOMPARE(button->cursor().shape(), Qt::BitmapCursor);
            QCOMPARE(button->cursor().pixmap().size(), QSize(32, 32));
            QCOMPARE(button->cursor().hotSpot(), HandHotSpot());
        }

        PictureButton* command1 = d.Command1();
        QCOMPARE(command1->Picture().size(), QSize(86, 34));
        QVERIFY(!command1->isDefault());
        QVERIFY(!command1->autoDefault());
        // The picture is what the button shows.
        const QImage face = command1->grab().toImage();
        const QImage picture = command1->Picture().toImage();
        // Centred: 89 x 33 around 86 x 34 puts the picture one pixel to the right.
        for (QPoint at : {QPoint(44, 16), QPoint(20, 12), QPoint(60, 20)})
            QCOMPARE(face.pixel(at), picture.pixel(at - QPoint(1, 0)));
    }

    void focusOrder() {
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        // The chain as the Tab key walks it, disabled controls included.
        QList<QWidget*> chain;
        QWidget* w = d.Text(1);
        do {
            if (w->focusPolicy() & Qt::TabFocus) chain << w;
            w = w->nextInFocusChain();
        } while (w != d.Text(1));
        const QList<QWidget*> expected = {d.Text(1),  d.Text(3), d.Text(4), d.Text(5),
                                          d.Combo1(), d.Text(6), d.Text(2), d.Command1()};
        QCOMPARE(chain, expected);

        // Walking it with Tab once Text3 to Text5 are enabled skips the disabled ones.
        QVERIFY(d.Unlock());
        d.Click(d.Button("Label8"));
        QCOMPARE(QApplication::focusWidget(), d.Text(1));
        QList<QWidget*> walked;
        for (int i = 0; i < 6; ++i) {
            d.Key(Qt::Key_Tab);
            walked << QApplication::focusWidget();
        }
        const QList<QWidget*> expectedWalk = {d.Text(3),  d.Text(4),    d.Text(5),
                                              d.Combo1(), d.Command1(), d.Text(3)};
        QCOMPARE(walked, expectedWalk);
    }

    void enterAtStartUpReachesCombo1AndUnlocks() {
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        d.Type(QStringLiteral("abc"));
        // The Tab of Enter comes after the key press, once events are processed.
        QTest::sendKeyEvent(QTest::Press, d.Text(1), Qt::Key_Return, QStringLiteral("\r"), {});
        QCOMPARE(QApplication::focusWidget(), d.Text(1));
        QVERIFY(!d.form().IsUnlocked());
        QTest::sendKeyEvent(QTest::Release, d.Text(1), Qt::Key_Return, QStringLiteral("\r"), {});
        QTRY_COMPARE(QApplication::focusWidget(), d.Combo1());

        QVERIFY(d.form().IsUnlocked());
        QCOMPARE(d.Names(), FixtureNames);
        QCOMPARE(d.Combo1()->currentIndex(), -1);
        for (int n : {3, 4, 5}) QVERIFY(d.Text(n)->isEnabled());
        QVERIFY(!d.Text(1)->isEnabled());
        QCOMPARE(d.Text(1)->text(), QStringLiteral("abc"));  // Enter inserted nothing
        QCOMPARE(PixelOf(d.Text(1), QPoint(d.Text(1)->width() - 6, 9)), qRgb(0xC0, 0xC0, 0xC0));
        QVERIFY(ShownTexts().isEmpty());
    }

    void enterMovesAlongTheNewEntryFields() {
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Click(d.Button("Label8"));
        d.Type(QStringLiteral("abc"));
        d.Key(Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(QApplication::focusWidget(), d.Text(3));
        QVERIFY(d.form().IsUnlocked());
        QCOMPARE(d.Names(), FixtureNames);  // the key was summed afresh

        for (QWidget* next : {static_cast<QWidget*>(d.Text(4)), static_cast<QWidget*>(d.Text(5)),
                              static_cast<QWidget*>(d.Combo1())}) {
            auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            d.Type(QStringLiteral("x"));
            d.Key(Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), next);
            QCOMPARE(field->text(), QStringLiteral("x"));
        }
    }

    void unlockWhenFocusLeavesText1_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Tab") << "tab";
        QTest::newRow("click into Combo1") << "combo";
        QTest::newRow("click on the background") << "background";
    }

    void unlockWhenFocusLeavesText1() {
        QFETCH(QString, how);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        d.Type(QStringLiteral("abc"));
        if (how == "tab") {
            d.Key(Qt::Key_Tab);
        } else if (how == "combo") {
            d.Click(d.Combo1());
        } else {
            d.Click(&d.form(), QPoint(228, 100));
        }
        QVERIFY(d.form().IsUnlocked());
        QCOMPARE(d.Names(), FixtureNames);
        if (how == "combo") {
            // The drop-down opened on the freshly loaded names.
            QTRY_VERIFY(d.Combo1()->view()->isVisible());
            QCOMPARE(d.Combo1()->view()->model()->rowCount(), 3);
            d.Combo1()->hidePopup();
        }
        QTRY_COMPARE(QApplication::focusWidget(), d.Combo1());
    }

    void noUnlockWhileFocusStaysInText1() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        d.Type(QStringLiteral("abc"));

        // Label-buttons never take the focus: saving now is refused.
        d.Click(d.Button("Command2"));
        QCOMPARE(QApplication::focusWidget(), d.Text(1));
        QVERIFY(!d.form().IsUnlocked());
        QCOMPARE(ShownTexts(),
                 QStringList{QStringLiteral("Bitte tragen Sie zuerst Ihr Hauptpasswort ein.")});
        QCOMPARE(dir.Read(), stored);
        d.Click(d.Button("Label9"));
        QCOMPARE(ShownTexts().size(), 1);  // nothing chosen: no question

        // A caption takes the click without acting on it.
        d.Click(d.form().findChild<QLabel*>(QStringLiteral("Label2")));
        QCOMPARE(QApplication::focusWidget(), d.Text(1));

        // A context menu takes the focus and gives it back.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                               d.Text(1)->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(d.Text(1), &menu);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QApplication::activePopupWidget()->close();
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
        QCOMPARE(QApplication::focusWidget(), d.Text(1));
        QVERIFY(!d.form().IsUnlocked());
        QCOMPARE(d.Combo1()->count(), 0);
        QCOMPARE(dir.Read(), stored);
    }

    void chooseEntry() {
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        // Open the list and pick "Bank" with the mouse.
        d.Click(d.Combo1());
        QAbstractItemView* view = d.Combo1()->view();
        QTRY_VERIFY(view->isVisible());
        const QPoint bank = view->visualRect(view->model()->index(1, 0)).center();
        QTest::mouseMove(view->viewport(), bank);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, bank);
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(d.Combo1()->currentIndex(), 1);
        QCOMPARE(d.Text(6)->text(), QStringLiteral("kunde4711"));
        QCOMPARE(d.Text(2)->text(), QStringLiteral("x9@Tz&Q"));
        // And the next one with the keyboard.
        d.Key(Qt::Key_Down);
        QCOMPARE(d.Text(6)->text(), QStringLiteral("anna_b"));
        QCOMPARE(d.Text(2)->text(), QStringLiteral("p-w/1.2"));
        QVERIFY(!d.Text(6)->isEnabled());
        QVERIFY(!d.Text(2)->isEnabled());
    }

    void saveWritesTheEntryLine() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Key(Qt::Key_Down);  // an entry chosen: the save empties its fields too
        QVERIFY(!d.Text(6)->text().isEmpty());
        d.Click(d.Text(3));
        d.Type(QStringLiteral("Neu€ß"));
        d.Key(Qt::Key_Tab);
        d.Type(QStringLiteral("ich@home"));
        d.Key(Qt::Key_Tab);
        d.Type(QStringLiteral("Pa\\ss(1)"));
        d.Click(d.Button("Command2"));

        // "Neu€ß" is Windows-1252 N e u 0x80 0xDF in the file.
        const QByteArray line = Line("Neu\x80\xDF", "ich@home", "Pa\\ss(1)", FixtureKey);
        QCOMPARE(dir.Read(), stored + line);
        QCOMPARE(d.Names(), FixtureNames + QStringList{QStringLiteral("Neu€ß")});
        QCOMPARE(d.Combo1()->currentIndex(), -1);
        for (int n : {2, 3, 4, 5, 6}) QVERIFY(d.Text(n)->text().isEmpty());
        QVERIFY(ShownTexts().isEmpty());

        // The new row is shown like any other.
        d.Combo1()->setFocus();
        for (int i = 0; i < 4; ++i) d.Key(Qt::Key_Down);
        QCOMPARE(d.Text(6)->text(), QStringLiteral("ich@home"));
        QCOMPARE(d.Text(2)->text(), QStringLiteral("Pa\\ss(1)"));
    }

    void buffersFollowEditsWithoutKeys() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Click(d.Text(3));
        // Paste from the menu into an empty field: no key at all.
        QApplication::clipboard()->setText(QStringLiteral("Wiki"));
        QVERIFY(d.FromContextMenu(d.Text(3), "&Paste"));
        QCOMPARE(d.Text(3)->text(), QStringLiteral("Wiki"));
        // Edit in the middle: "Bxnk" -> "Bank".
        d.Key(Qt::Key_Tab);
        d.Type(QStringLiteral("Bxnk"));
        d.Key(Qt::Key_Left);
        d.Key(Qt::Key_Left);
        d.Key(Qt::Key_Backspace);
        d.Type(QStringLiteral("a"));
        QCOMPARE(d.Text(4)->text(), QStringLiteral("Bank"));
        // Cut the start of the last field from the menu, and paste with the keyboard.
        d.Key(Qt::Key_Tab);
        d.Type(QStringLiteral("geheim"));
        d.Text(5)->setSelection(0, 2);
        QVERIFY(d.FromContextMenu(d.Text(5), "Cu&t"));
        QCOMPARE(d.Text(5)->text(), QStringLiteral("heim"));
        d.Key(Qt::Key_End);
        d.Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d.Text(5)->text(), QStringLiteral("heimge"));
        d.Click(d.Button("Command2"));
        QCOMPARE(dir.Read(), stored + Line("Wiki", "Bank", "heimge", FixtureKey));
    }

    void pasteOutsideTheAlphabetIsRefused() {
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Click(d.Text(4));
        d.Type(QStringLiteral("xy"));
        QApplication::clipboard()->setText(QStringLiteral("a#b"));
        d.Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d.Text(4)->text(), QStringLiteral("xy"));
        QTRY_COMPARE(
            ShownTexts(),
            QStringList{QStringLiteral("Bitte keine Sonderzeichen und Umlaute verwenden.")});
    }

    void deleteAskedNoThenYes() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Key(Qt::Key_Down);
        d.Key(Qt::Key_Down);  // "Bank"
        QCOMPARE(d.Text(6)->text(), QStringLiteral("kunde4711"));

        MessageBox::QueueAnswer(false);
        d.Click(d.Button("Label9"));
        QCOMPARE(MessageBox::History().size(), 1);
        QCOMPARE(MessageBox::History()[0].kind, MessageBox::Kind::Question);
        QCOMPARE(MessageBox::History()[0].text,
                 QStringLiteral("Soll der Eintrag wirklich gelöscht werden ?"));
        QCOMPARE(dir.Read(), stored);
        QCOMPARE(d.Names(), FixtureNames);
        QCOMPARE(d.Combo1()->currentIndex(), 1);
        QCOMPARE(d.Text(6)->text(), QStringLiteral("kunde4711"));
        QCOMPARE(d.Text(2)->text(), QStringLiteral("x9@Tz&Q"));

        MessageBox::QueueAnswer(true);
        d.Click(d.Button("Label9"));
        const QList<QByteArray> lines = stored.split('\n');
        QCOMPARE(dir.Read(), lines[0] + '\n' + lines[2] + '\n');
        QCOMPARE(d.Names(), (QStringList{QStringLiteral("Mailserver"), QStringLiteral("Forum")}));
        QCOMPARE(d.Combo1()->currentIndex(), -1);
        QVERIFY(d.Text(6)->text().isEmpty());
        QVERIFY(d.Text(2)->text().isEmpty());

        // Deleting the rest leaves an empty list and an empty file.
        for (int i = 0; i < 2; ++i) {
            d.Key(Qt::Key_Down);
            MessageBox::QueueAnswer(true);
            d.Click(d.Button("Label9"));
        }
        QCOMPARE(d.Combo1()->count(), 0);
        QCOMPARE(dir.Read(), QByteArray());
        QVERIFY(QFile::exists(dir.Path()));
    }

    void changeUser() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        const QRgb windowColour = PixelOf(d.Text(1), QPoint(d.Text(1)->width() - 6, 9));
        QVERIFY(d.Unlock());
        d.Key(Qt::Key_Down);
        d.Click(d.Text(3));
        d.Type(QStringLiteral("halb"));

        d.Click(d.Button("Label8"));
        QVERIFY(!d.form().IsUnlocked());
        QVERIFY(d.Text(1)->isEnabled());
        QCOMPARE(QApplication::focusWidget(), d.Text(1));
        QVERIFY(d.Text(1)->text().isEmpty());
        QCOMPARE(PixelOf(d.Text(1), QPoint(d.Text(1)->width() - 6, 9)), windowColour);
        QCOMPARE(d.Combo1()->currentIndex(), -1);
        QCOMPARE(d.Names(), FixtureNames);
        QVERIFY(d.Text(6)->text().isEmpty());
        QVERIFY(d.Text(2)->text().isEmpty());
        QVERIFY(d.Text(3)->isEnabled());
        QCOMPARE(d.Text(3)->text(), QStringLiteral("halb"));

        // Another master password: another key, the same file.
        QVERIFY(d.Unlock(QStringLiteral("xyz")));
        QCOMPARE(d.Names().size(), 3);
        QVERIFY(d.Names() != FixtureNames);
        QCOMPARE(dir.Read(), stored);
    }

    void saveInTheLockedStateAfterChangeOfUser() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Click(d.Button("Label8"));
        d.Type(QStringLiteral("q"));  // no key yet: the first character is not counted
        d.Click(d.Text(3));           // unlocks under key 0
        QVERIFY(d.form().IsUnlocked());
        d.Type(QStringLiteral("Neu"));
        d.Click(d.Button("Command2"));
        QCOMPARE(dir.Read(), stored + Line("Neu", "", "", 0));
    }

    // A key release in a kept entry re-enciphers it with the key now in force.
    void keyReleaseAfterChangeOfUserTakesTheNewKey() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Click(d.Text(3));
        d.Type(QStringLiteral("Neu"));
        d.Click(d.Button("Label8"));
        QVERIFY(d.Unlock(QStringLiteral("abd")));  // 98 + 100 = 198
        QCOMPARE(QApplication::focusWidget(), d.Text(3));
        d.Key(Qt::Key_End);  // no character: only its release counts
        d.Click(d.Button("Command2"));
        QCOMPARE(dir.Read(), stored + Line("Neu", "", "", 198));
    }

    // Backspace adds its code although it removes a character: "abx",
    // Backspace, "c" shows "abc" but sums 98 + 120 + 8 + 99 = 325.
    void backspaceCountsInTheMasterKey() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        d.Type(QStringLiteral("abx"));
        d.Key(Qt::Key_Backspace);
        QVERIFY(d.Unlock(QStringLiteral("c")));
        QCOMPARE(d.Text(1)->text(), QStringLiteral("abc"));
        QVERIFY(d.Names() != FixtureNames);
        d.Click(d.Text(3));
        d.Type(QStringLiteral("Neu"));
        d.Click(d.Button("Command2"));
        QCOMPARE(dir.Read(), stored + Line("Neu", "", "", 325));
    }

    void doubleClickSavesOnce() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Click(d.Text(3));
        d.Type(QStringLiteral("Neu"));
        // What a double-click delivers to a widget: a click, then a press,
        // the double-click event and a release.
        LabelButton* save = d.Button("Command2");
        d.Click(save);
        const QPointF at(save->width() / 2.0, save->height() / 2.0);
        const QPointF global = save->mapToGlobal(at);
        for (QEvent::Type type :
             {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, at, global, Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(save, &event);
        }
        QCOMPARE(dir.Read(), stored + Line("Neu", "", "", FixtureKey));
        QCOMPARE(d.Names(), FixtureNames + QStringList{QStringLiteral("Neu")});
    }

    void refusedKeys_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("left");
        const QString space = QStringLiteral("Passwörter dürfen keine Leerzeichen enthalten.");
        const QString special = QStringLiteral("Bitte keine Sonderzeichen und Umlaute verwenden.");
        QTest::newRow("space in Text5") << 5 << "a b" << space << "ab";
        QTest::newRow("space in Text1") << 1 << "a b" << space << "ab";
        QTest::newRow("# in Text1") << 1 << "a#" << special << "a";
        QTest::newRow("# in Text4") << 4 << "#a" << special << "a";
        QTest::newRow("Ä in Text3") << 3 << "Ä" << special << "";
        QTest::newRow("Ä in Text4, not storable") << 4 << "Ä" << special << "";
        QTest::newRow("é in Text5, not storable") << 5 << "é" << special << "";
        QTest::newRow("ä in Text1") << 1 << "ä" << special << "";
        QTest::newRow("ł in Text1, no Windows-1252 code") << 1 << "ł" << special << "";
        QTest::newRow("ł in Text3, no Windows-1252 code") << 3 << "ł" << special << "";
        QTest::newRow("Ä é in Text1") << 1 << "Äé"
                                      << ""
                                      << "Äé";
        QTest::newRow("ß € @ \\ in Text5") << 5 << "ß€@\\"
                                           << ""
                                           << "ß€@\\";
        QTest::newRow("ß € @ \\ in Text1") << 1 << "ß€@\\"
                                           << ""
                                           << "ß€@\\";
    }

    void refusedKeys() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, left);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        if (field != 1) {
            QVERIFY(d.Unlock());
            d.Click(d.Text(field));
        }
        QCOMPARE(QApplication::focusWidget(), d.Text(field));
        d.Type(typed);
        QCOMPARE(d.Text(field)->text(), left);
        QCOMPARE(ShownTexts(), message.isEmpty() ? QStringList{} : QStringList{message});
        for (const MessageBox::Shown& shown : MessageBox::History())
            QCOMPARE(shown.kind, MessageBox::Kind::Critical);
        QCOMPARE(QApplication::focusWidget(), d.Text(field));
        QCOMPARE(d.form().IsUnlocked(), field != 1);
    }

    void masterKeyTooLong() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        // "a" is not counted; 80 times "z" make 9760.
        d.Type(QStringLiteral("a") + QString(80, QLatin1Char('z')));
        QVERIFY(ShownTexts().isEmpty());
        d.Type(QStringLiteral("z"));  // 9882: too long
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("Das Hauptpasswort ist zu lang.")});
        QCOMPARE(d.Text(1)->text().size(), 81);
        d.Type(QStringLiteral("A"));  // 9825 still fits
        QCOMPARE(d.Text(1)->text().size(), 82);
        QCOMPARE(ShownTexts().size(), 1);

        d.Key(Qt::Key_Return);
        QTRY_VERIFY(d.form().IsUnlocked());
        SymbolRing ring;
        ring.Build();
        const std::string firstName = stored.left(stored.indexOf("##")).toStdString();
        QCOMPARE(d.Names().value(0), Cp1252::Decode(DecipherText(ring, firstName, 9825)));
    }

    void fullList() {
        ListDir dir;
        const QByteArray stored = FullList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        QCOMPARE(d.Combo1()->count(), EntryTables::Rows);
        d.Click(d.Text(3));
        d.Type(QStringLiteral("Neu"));
        d.Click(d.Button("Command2"));
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral(
                                   "Die Liste ist voll. Bitte löschen Sie zuerst einen Eintrag.")});
        QCOMPARE(dir.Read(), stored);
        QCOMPARE(d.Text(3)->text(), QStringLiteral("Neu"));
        QCOMPARE(d.Combo1()->count(), EntryTables::Rows);
    }

    void failedRewriteIsReportedAndKeptInMemory() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FailingOps ops;
        FormDriver d(dir.Path(), ops);
        QVERIFY(d.Unlock());
        d.Click(d.Text(3));
        d.Type(QStringLiteral("Neu"));
        d.Click(d.Button("Command2"));

        QCOMPARE(MessageBox::History().size(), 1);
        const QStringList parts = MessageBox::History()[0].text.split(QLatin1Char('\n'));
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts[0], QStringLiteral("Die Liste konnte nicht gespeichert werden."));
        QCOMPARE(parts[1], dir.Path());
        QCOMPARE(parts[2],
                 QStringLiteral("Die neue Fassung der Liste konnte nicht geschrieben werden: "
                                "Auf dem Datenträger ist kein Platz mehr frei."));
        QCOMPARE(parts[3], QStringLiteral("Die Änderung bleibt vorgemerkt und wird beim nächsten "
                                          "erfolgreichen Speichern geschrieben."));
        QCOMPARE(dir.Read(), stored);
        // The list shows the rows as they are in memory: index = row.
        QCOMPARE(d.Names(), FixtureNames + QStringList{QStringLiteral("Neu")});
        QVERIFY(d.Text(3)->text().isEmpty());

        // The next rewrite that succeeds writes the entry too.
        ops.Heal();
        d.Combo1()->setFocus();
        d.Key(Qt::Key_Down);  // "Mailserver"
        MessageBox::QueueAnswer(true);
        d.Click(d.Button("Label9"));
        const QList<QByteArray> lines = stored.split('\n');
        QCOMPARE(dir.Read(), lines[1] + '\n' + lines[2] + '\n' + Line("Neu", "", "", FixtureKey));
        QCOMPARE(MessageBox::History().size(), 2);  // the question, no error
    }

    // The window says why, stays locked, and a save tries the read again.
    void failedLoadIsReportedAndStaysLocked_data() {
        QTest::addColumn<bool>("directory");  // else reads that fail part way
        QTest::addColumn<QString>("reason");
        QTest::newRow("a directory where the list should be")
            << true << QStringLiteral("Der Pfad ist ein Verzeichnis und keine Datei.");
        QTest::newRow("a read failing part way")
            << false << QStringLiteral("Fehler beim Lesen oder Schreiben des Datenträgers.");
    }
    void failedLoadIsReportedAndStaysLocked() {
        QFETCH(bool, directory);
        QFETCH(QString, reason);
        ListDir dir;
        FailingReads failingReads;
        if (directory) {
            QVERIFY(QDir().mkpath(dir.Path()));
        } else {
            dir.Write(FixtureList());
        }
        FormDriver d(dir.Path(), directory ? FileOps::System() : failingReads);
        d.Type(QStringLiteral("abc"));
        d.Key(Qt::Key_Tab);
        const QString failure = QStringLiteral("Die Liste konnte nicht gelesen werden.\n") +
                                dir.Path() + QLatin1Char('\n') + reason;
        QCOMPARE(ShownTexts(), QStringList{failure});
        QVERIFY(!d.form().IsUnlocked());
        QVERIFY(d.Text(1)->isEnabled());
        QVERIFY(!d.Text(3)->isEnabled());
        QCOMPARE(d.Combo1()->count(), 0);
        d.Click(d.Button("Command2"));
        QCOMPARE(ShownTexts(), (QStringList{failure, failure}));
        if (!directory) QCOMPARE(dir.Read(), FixtureList());
    }

    // A load that takes long repaints the window meanwhile, but takes no
    // click: the buttons of the locked window do nothing, then or after.
    void clicksDuringALoadDoNothing() {
        ListDir dir;
        const QByteArray stored = FullList();
        dir.Write(stored);
        SlowDisk slow;
        FormDriver d(dir.Path(), slow);
        d.Type(QStringLiteral("abc"));
        bool clickedMidLoad = false;
        QTimer::singleShot(0, &d.form(), [&] {
            // The focus has left Text1, and the names are not there yet.
            clickedMidLoad = QApplication::focusWidget() != d.Text(1) && !d.form().IsUnlocked() &&
                             d.Combo1()->count() == 0;
            d.Click(d.Button("Command2"));
            d.Click(d.Button("Label9"));
        });
        d.Key(Qt::Key_Tab);
        QVERIFY(clickedMidLoad);
        QVERIFY(d.form().IsUnlocked());
        QCOMPARE(d.Combo1()->count(), EntryTables::Rows);
        QCOMPARE(ShownTexts(), QStringList{});
        QCOMPARE(dir.Read(), stored);
    }

    // The real dialogs, answered like a user would.
    void realCriticalBoxDoesNotUnlock() {
        MessageBox::SetScripted(false);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        d.Type(QStringLiteral("ab"));
        SeenBox box;
        AnswerNextBox(box, Qt::Key_Return);
        d.Type(QStringLiteral(" "));
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("Riegelkammer"));
        QCOMPARE(box.text, QStringLiteral("Passwörter dürfen keine Leerzeichen enthalten."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});

        // The window gets the focus back, as a desktop would give it.
        QCOMPARE(d.form().focusWidget(), d.Text(1));
        d.form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d.form()));
        QCOMPARE(QApplication::focusWidget(), d.Text(1));
        QVERIFY(!d.form().IsUnlocked());
        QCOMPARE(d.Text(1)->text(), QStringLiteral("ab"));
        d.Type(QStringLiteral("c"));
        d.Key(Qt::Key_Tab);
        QCOMPARE(d.Names(), FixtureNames);  // the refused space added nothing to the key
    }

    void realDeleteQuestion() {
        MessageBox::SetScripted(false);
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Key(Qt::Key_Down);

        SeenBox no;
        AnswerNextBox(no, Qt::Key_Escape);
        d.Click(d.Button("Label9"));
        QVERIFY(no.seen);
        QCOMPARE(no.title, QStringLiteral("Riegelkammer"));
        QCOMPARE(no.icon, QMessageBox::Question);
        QCOMPARE(no.text, QStringLiteral("Soll der Eintrag wirklich gelöscht werden ?"));
        QCOMPARE(no.buttons, (QStringList{QStringLiteral("Ja"), QStringLiteral("Nein")}));
        QCOMPARE(no.defaultButton, QStringLiteral("Ja"));
        QCOMPARE(dir.Read(), stored);
        QCOMPARE(d.Names(), FixtureNames);

        SeenBox yes;
        AnswerNextBox(yes, Qt::Key_Return);  // the default
        d.Click(d.Button("Label9"));
        QVERIFY(yes.seen);
        QCOMPARE(d.Names(), (QStringList{QStringLiteral("Bank"), QStringLiteral("Forum")}));
        QCOMPARE(dir.Read(), stored.mid(stored.indexOf('\n') + 1));
    }
};

QTEST_MAIN(Form1Test)
#include "Form1Test.moc"
