// Every command reachable without the mouse and every control known to a
// screen reader: accessible names and roles, the label-buttons' press
// action, Alt+S/L/A, F1, the keyboard after a save and after a message box,
// and Qt's own texts in German.

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "FormDriver.h"
#include "app/QtTranslation.h"
#include "window/MessageBox.h"

namespace {

const QStringList FixtureNames = {QStringLiteral("Mailserver"), QStringLiteral("Bank"),
                                  QStringLiteral("Forum")};

QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

}  // namespace

class ReachTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        MessageBox::SetScripted(true);
        MessageBox::ClearHistory();
    }

    void namesAndRoles_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("labelledBy");
        using A = QAccessible;
        QTest::newRow("Text1") << "Text1" << A::EditableText << "Hauptpasswort"
                               << "Label10";
        QTest::newRow("Combo1") << "Combo1" << A::ComboBox << "Programm aus der Liste wählen"
                                << "Label2";
        QTest::newRow("Text6") << "Text6" << A::EditableText
                               << "Benutzername des gewählten Eintrags"
                               << "Label7";
        QTest::newRow("Text2") << "Text2" << A::EditableText << "Passwort des gewählten Eintrags"
                               << "Label3";
        QTest::newRow("Text3") << "Text3" << A::EditableText
                               << "Neues Programm in die Liste übertragen"
                               << "Label4";
        QTest::newRow("Text4") << "Text4" << A::EditableText << "Benutzername"
                               << "Label6";
        QTest::newRow("Text5") << "Text5" << A::EditableText << "Passwort des neuen Programmes"
                               << "Label5";
        QTest::newRow("Command1") << "Command1" << A::Button << "beenden"
                                  << "";
        QTest::newRow("Label8") << "Label8" << A::Button << "Anwender wechseln"
                                << "";
        QTest::newRow("Label9") << "Label9" << A::Button << "Eintrag löschen"
                                << "";
        QTest::newRow("Command2") << "Command2" << A::Button << "Eintrag speichern"
                                  << "";
        QTest::newRow("Label10") << "Label10" << A::StaticText
                                 << "Bitte tragen Sie zuerst Ihr Hauptpasswort ein:"
                                 << "";
        QTest::newRow("Label7") << "Label7" << A::StaticText << "Benutzername:"
                                << "";
        QTest::newRow("Line1") << "Line1" << A::Separator << ""
                               << "";
    }

    void namesAndRoles() {
        QFETCH(QString, control);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, labelledBy);
        ListDir dir;
        FormDriver d(dir.Path());
        QWidget* widget = d.form().findChild<QWidget*>(control);
        QVERIFY(widget != nullptr);
        QAccessibleInterface* accessible = Accessible(widget);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->role(), role);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        if (!labelledBy.isEmpty()) {
            QWidget* caption = d.form().findChild<QWidget*>(labelledBy);
            bool found = false;
            for (const auto& relation : accessible->relations(QAccessible::Label))
                found = found || relation.first->object() == caption;
            QVERIFY2(found, qPrintable(labelledBy));
        }
        QCOMPARE(Accessible(&d.form())->text(QAccessible::Name), QStringLiteral("Riegelkammer"));
    }

    // No two controls share a name, whatever is chosen in the list.
    void distinctNames() {
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Key(Qt::Key_Down);  // an entry chosen: the list has a value
        QStringList names;
        for (const char* control : {"Text1", "Combo1", "Text6", "Text2", "Text3", "Text4", "Text5",
                                    "Command1", "Label8", "Label9", "Command2"}) {
            QWidget* widget = d.form().findChild<QWidget*>(QLatin1String(control));
            const QString name = Accessible(widget)->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), control);
            QVERIFY2(!names.contains(name), qPrintable(name));
            names << name;
        }
    }

    // The label-buttons: push buttons with a press action and a shortcut,
    // and never a focus of their own.
    void labelButtonsAsPushButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("Command2") << "Command2"
                                  << "Alt+S";
        QTest::newRow("Label9") << "Label9"
                                << "Alt+L";
        QTest::newRow("Label8") << "Label8"
                                << "Alt+A";
    }

    void labelButtonsAsPushButtons() {
        QFETCH(QString, button);
        QFETCH(QString, shortcut);
        ListDir dir;
        FormDriver d(dir.Path());
        LabelButton* label = d.Button(qPrintable(button));
        QAccessibleInterface* accessible = Accessible(label);
        QVERIFY(accessible->actionInterface() != nullptr);
        QCOMPARE(accessible->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
        QCOMPARE(accessible->actionInterface()->keyBindingsForAction(
                     QAccessibleActionInterface::pressAction()),
                 QStringList{shortcut});
        QCOMPARE(accessible->text(QAccessible::Accelerator), shortcut);
        QVERIFY(!accessible->state().focusable);
        QVERIFY(label->toolTip().contains(shortcut));
        QCOMPARE(label->text(), accessible->text(QAccessible::Name));  // captions unchanged
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }

    // A screen reader's press saves, deletes (with its question) and changes
    // user exactly as a click; the keyboard stays where it was.
    void pressActionsAct() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        auto press = [&d](const char* name) {
            Accessible(d.Button(name))
                ->actionInterface()
                ->doAction(QAccessibleActionInterface::pressAction());
        };

        d.Click(d.Text(3));
        d.Type(QStringLiteral("Neu"));
        press("Command2");
        QTRY_COMPARE(d.Names(), FixtureNames + QStringList{QStringLiteral("Neu")});
        QVERIFY(d.Text(3)->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), d.Text(3));
        QVERIFY(dir.Read().startsWith(stored));
        QVERIFY(dir.Read().size() > stored.size());

        d.Combo1()->setFocus();
        d.Key(Qt::Key_Down);
        QCOMPARE(d.Combo1()->currentIndex(), 0);
        MessageBox::QueueAnswer(true);
        press("Label9");
        QTRY_COMPARE(d.Names(), (QStringList{QStringLiteral("Bank"), QStringLiteral("Forum"),
                                             QStringLiteral("Neu")}));
        QCOMPARE(MessageBox::History().size(), 1);
        QCOMPARE(MessageBox::History().front().kind, MessageBox::Kind::Question);

        press("Label8");
        QTRY_VERIFY(!d.form().IsUnlocked());
        QCOMPARE(QApplication::focusWidget(), d.Text(1));
        QVERIFY(d.Text(1)->isEnabled());
    }

    // Alt+S in the master field before "abc": nothing typed, nothing summed.
    void altInTheMasterFieldAddsNothing_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("left");  // of "ab" after the key
        QTest::newRow("Alt+S, refused before the list is loaded") << int(Qt::Key_S) << 1 << "ab";
        QTest::newRow("Alt+L, nothing chosen") << int(Qt::Key_L) << 0 << "ab";
        // As a click on "Anwender wechseln": the master password starts again.
        QTest::newRow("Alt+A, a new master password") << int(Qt::Key_A) << 0 << "";
        QTest::newRow("Alt+X, no command") << int(Qt::Key_X) << 0 << "ab";
    }

    void altInTheMasterFieldAddsNothing() {
        QFETCH(int, key);
        QFETCH(int, boxes);
        QFETCH(QString, left);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        d.Key(Qt::Key(key), Qt::AltModifier);
        QCOMPARE(MessageBox::History().size(), boxes);
        QVERIFY(d.Text(1)->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), d.Text(1));
        d.Type(QStringLiteral("ab"));
        d.Key(Qt::Key(key), Qt::AltModifier);
        QCOMPARE(d.Text(1)->text(), left);
        QCOMPARE(QApplication::focusWidget(), d.Text(1));
        QVERIFY(!d.form().IsUnlocked());
        // Still key 197: the fixture's names.
        QVERIFY(d.Unlock(QStringLiteral("abc").mid(left.size())));
        QCOMPARE(d.Names(), FixtureNames);
    }

    // Each command from the fields it is likely used in, and from others.
    void shortcutsActFromAnyField() {
        ListDir dir;
        const QByteArray stored = FixtureList();
        dir.Write(stored);
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());

        // Alt+S from the password field saves, and types nothing.
        d.Click(d.Text(3));
        d.Type(QStringLiteral("Neu"));
        d.Key(Qt::Key_Tab);
        d.Type(QStringLiteral("nutzer"));
        d.Key(Qt::Key_Tab);
        d.Type(QStringLiteral("geheim"));
        d.Key(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(d.Names(), FixtureNames + QStringList{QStringLiteral("Neu")});
        QCOMPARE(dir.Read(), stored + Line("Neu", "nutzer", "geheim", FixtureKey));
        for (int n : {3, 4, 5}) QVERIFY(d.Text(n)->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), d.Text(3));

        // Alt+L from the list deletes the chosen entry, after its question.
        d.Combo1()->setFocus();
        d.Key(Qt::Key_Down);
        QCOMPARE(d.Combo1()->currentIndex(), 0);
        MessageBox::QueueAnswer(false);
        d.Key(Qt::Key_L, Qt::AltModifier);
        QCOMPARE(d.Names().size(), 4);
        MessageBox::QueueAnswer(true);
        d.Key(Qt::Key_L, Qt::AltModifier);
        QCOMPARE(d.Names(), (QStringList{QStringLiteral("Bank"), QStringLiteral("Forum"),
                                         QStringLiteral("Neu")}));
        QCOMPARE(MessageBox::History().size(), 2);

        // Alt+A from a new-entry field changes user and leaves its text.
        d.Click(d.Text(4));
        d.Type(QStringLiteral("halb"));
        d.Key(Qt::Key_X, Qt::AltModifier);  // no command: nothing typed
        d.Key(Qt::Key_A, Qt::AltModifier);
        QVERIFY(!d.form().IsUnlocked());
        QCOMPARE(QApplication::focusWidget(), d.Text(1));
        QCOMPARE(d.Text(4)->text(), QStringLiteral("halb"));
        QVERIFY(d.Unlock());
        QCOMPARE(d.Names(), (QStringList{QStringLiteral("Bank"), QStringLiteral("Forum"),
                                         QStringLiteral("Neu")}));
    }

    // A saved entry leaves the keyboard in "Neues Programm" for the next
    // one, however it was saved; a refused one leaves it where it was, and
    // a master password being typed keeps it.
    void focusAfterSave_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("focusAfter");  // 1, 3 or 5: that field
        QTest::newRow("Alt+S from the password") << "Alt+S"
                                                 << "Neu" << 3;
        QTest::newRow("a click from the password") << "click"
                                                   << "Neu" << 3;
        QTest::newRow("a screen reader's press") << "press"
                                                 << "Neu" << 3;
        QTest::newRow("refused: no program name") << "Alt+S"
                                                  << "" << 5;
        QTest::newRow("while a new master password is typed") << "changed user"
                                                              << "Neu" << 1;
    }

    void focusAfterSave() {
        QFETCH(QString, how);
        QFETCH(QString, name);
        QFETCH(int, focusAfter);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Click(d.Text(3));
        d.Type(name);
        d.Key(Qt::Key_Tab);
        d.Type(QStringLiteral("nutzer"));
        d.Key(Qt::Key_Tab);
        d.Type(QStringLiteral("geheim"));
        QCOMPARE(QApplication::focusWidget(), d.Text(5));
        if (how == "changed user") {
            d.Key(Qt::Key_A, Qt::AltModifier);
            d.Type(QStringLiteral("ab"));
        }
        if (how == "click")
            d.Click(d.Button("Command2"));
        else if (how == "press")
            Accessible(d.Button("Command2"))
                ->actionInterface()
                ->doAction(QAccessibleActionInterface::pressAction());
        else
            d.Key(Qt::Key_S, Qt::AltModifier);
        const bool saved = !name.isEmpty();
        QTRY_COMPARE(d.Names().size(), saved ? 4 : 3);
        QCOMPARE(QApplication::focusWidget(), d.Text(focusAfter));
        QCOMPARE(d.Text(5)->text().isEmpty(), saved);  // a refused entry stays
        if (how == "changed user") {
            QVERIFY(!d.form().IsUnlocked());
            QCOMPARE(d.Text(1)->text(), QStringLiteral("ab"));
        }
    }

    // F1 anywhere shows what the program is, its version and licence, and
    // what protects the list, in an information box; the key adds nothing
    // to the master password and the keyboard comes back where it was.
    void aboutBoxOnF1_data() {
        QTest::addColumn<int>("field");  // 1: the master password; 0: the name list
        QTest::newRow("in the master password") << 1;
        QTest::newRow("in the name list") << 0;
    }

    void aboutBoxOnF1() {
        QFETCH(int, field);
        MessageBox::SetScripted(false);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QWidget* expected = d.Text(1);
        d.Type(QStringLiteral("ab"));
        if (field == 0) {
            QVERIFY(d.Unlock(QStringLiteral("c")));
            expected = d.Combo1();
        }
        QCOMPARE(QApplication::focusWidget(), expected);
        SeenBox box;
        AnswerNextBox(box, Qt::Key_Return);
        d.Key(Qt::Key_F1);
        QVERIFY(box.seen);
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.title, QStringLiteral("Riegelkammer"));
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        for (const char* part :
             {"Riegelkammer " RIEGELKAMMER_VERSION, "MIT-Lizenz", "Ersetzung von Zeichen",
              "in Sekunden lesen, auch ohne das Hauptpasswort", "0600", "0700",
              "Der Schutz sind die Rechte der Datei",
              "Wer die Datei hat, liest die Einträge ohne Hauptpasswort"})
            QVERIFY2(box.text.contains(QString::fromUtf8(part)), part);
        QCOMPARE(box.role, QAccessible::AlertMessage);
        QVERIFY(box.description.contains(QStringLiteral("MIT-Lizenz")));

        QTRY_COMPARE(QApplication::activeWindow(), &d.form());
        QCOMPARE(QApplication::focusWidget(), expected);
        if (field == 1) {
            // The key of "ab" and "c" only: the fixture's names.
            QVERIFY(d.Unlock(QStringLiteral("c")));
        }
        QCOMPARE(d.Names(), FixtureNames);
    }

    // The real boxes, answered from the keyboard; no window manager gives
    // the window back its activation here.
    void keyboardBackAfterAMessageBox_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("a refusal in the master field") << 1 << " ";
        QTest::newRow("a refusal in a new-entry field") << 3 << "#";
        QTest::newRow("the delete question, answered No") << 0 << "";
    }

    void keyboardBackAfterAMessageBox() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        MessageBox::SetScripted(false);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QWidget* expected = field == 0 ? static_cast<QWidget*>(d.Combo1()) : d.Text(field);
        if (field != 1) {
            QVERIFY(d.Unlock());
            expected->setFocus();
            d.Key(Qt::Key_Down);  // in the list: an entry chosen
        }
        d.Type(QStringLiteral("ab"));
        SeenBox box;
        AnswerNextBox(box, field == 0 ? Qt::Key_Escape : Qt::Key_Return);
        if (field == 0)
            d.Key(Qt::Key_L, Qt::AltModifier);
        else
            d.Type(typed);
        QVERIFY(box.seen);
        // A message box is an alert: a dialog read out at once.
        QCOMPARE(box.role, QAccessible::AlertMessage);
        QCOMPARE(box.name, QStringLiteral("Riegelkammer"));
        QVERIFY2(box.description.contains(MessageBox::History().back().text),
                 qPrintable(box.description));

        QTRY_COMPARE(QApplication::activeWindow(), &d.form());
        QCOMPARE(QApplication::focusWidget(), expected);
        if (field == 1) {
            // Enter still unlocks, with the key of "ab" and "c" only.
            QVERIFY(d.Unlock(QStringLiteral("c")));
            QCOMPARE(d.Names(), FixtureNames);
        } else if (field == 3) {
            QCOMPARE(d.Text(3)->text(), QStringLiteral("ab"));
            d.Type(QStringLiteral("c"));
            QCOMPARE(d.Text(3)->text(), QStringLiteral("abc"));
        } else {
            QCOMPARE(d.Names(), FixtureNames);
            d.Key(Qt::Key_Down);
            QCOMPARE(d.Combo1()->currentIndex(), 1);
        }
    }

    // Without the translation the window starts as ever, with Qt's English texts.
    void withoutTheTranslation() {
        QTemporaryDir empty;
        QVERIFY(!InstallQtTranslation(*qApp, empty.path()));
        ListDir dir;
        FormDriver d(dir.Path());
        QVERIFY(d.form().isVisible());
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
    }

    // Last: the translation stays installed for the rest of the run.
    void germanContextMenu() {
        if (!InstallQtTranslation(*qApp))
            QSKIP("Qt's German translation is not installed (package qt6-translations-l10n)");
        ListDir dir;
        FormDriver d(dir.Path());
        QLineEdit* text1 = d.Text(1);
        QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(5, 5),
                               text1->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(text1, &open);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QStringList entries;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            entries << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        }
        menu->close();
        for (const char* german : {"Rückgängig", "Ausschneiden", "Kopieren", "Einfügen"})
            QVERIFY2(entries.contains(QString::fromUtf8(german)), qPrintable(entries.join(", ")));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Kopieren"));
        // The shortcuts' names too.
        QVERIFY(d.Button("Command2")->toolTip().contains(QStringLiteral("Alt+S")));
    }
};

QTEST_MAIN(ReachTest)
#include "ReachTest.moc"
