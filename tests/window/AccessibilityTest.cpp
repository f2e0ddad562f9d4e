// What a screen reader is told, as the events reach the platform's bridge:
// nothing typed into the master password field, and the name of every entry
// chosen in the name list. The platform's accessibility is switched on as a
// screen reader would, and a recorder stands where the bridge would: behind
// the window's own filter, installed before the first window.

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "FormDriver.h"
#include "window/MessageBox.h"

namespace {

// One event as the bridge got it.
struct Told {
    QAccessible::Event type;
    QObject* object;
    QString text;     // inserted, the new text, or the new value
    QString removed;  // removed, or the old text
    // For a focus event: what took it.
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    bool selected = false;
};

QList<Told>& Events() {
    static QList<Told> events;
    return events;
}

void Record(QAccessibleEvent* event) {
    Told told{event->type(), event->object(), {}, {}, QAccessible::NoRole, {}, false};
    switch (event->type()) {
        case QAccessible::TextInserted:
            told.text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
            break;
        case QAccessible::TextRemoved:
            told.removed = static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
            break;
        case QAccessible::TextUpdated:
            told.text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
            told.removed = static_cast<QAccessibleTextUpdateEvent*>(event)->textRemoved();
            break;
        case QAccessible::ValueChanged:
            told.text = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
            break;
        case QAccessible::Focus:
            if (QAccessibleInterface* focused = event->accessibleInterface()) {
                told.role = focused->role();
                told.name = focused->text(QAccessible::Name);
                told.selected = focused->state().selected;
            }
            break;
        default:
            break;
    }
    Events().append(told);
}

QList<Told> EventsOf(const QObject* object) {
    QList<Told> of;
    for (const Told& told : Events()) {
        if (told.object == object) of.append(told);
    }
    return of;
}

// The names that took a screen reader's focus since the last clear.
QStringList FocusedNames() {
    QStringList names;
    for (const Told& told : Events()) {
        if (told.type == QAccessible::Focus) names << told.name;
    }
    return names;
}

QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

const QString Password = QStringLiteral("Sommer2024");

// Whether text holds a character of the typed password.
bool HoldsTyped(const QString& text) {
    for (QChar ch : text) {
        if (Password.contains(ch)) return true;
    }
    return false;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QAccessible::installUpdateHandler(Record);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QVERIFY(QAccessible::isActive());
    }

    void init() {
        MessageBox::SetScripted(true);
        MessageBox::ClearHistory();
        Events().clear();
    }

    // Typed, corrected, and emptied by a change of user: the field's events
    // tell that something changed, with one star a character, and what the
    // field offers to be read holds stars or nothing.
    void masterPasswordTellsNoCharacter() {
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QLineEdit* text1 = d.Text(1);
        d.Type(Password);
        d.Key(Qt::Key_Backspace);
        d.Type(QStringLiteral("4"));
        QCOMPARE(text1->text(), Password);

        QAccessibleInterface* field = Accessible(text1);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Hauptpasswort"));
        QCOMPARE(field->role(), QAccessible::EditableText);
        QVERIFY(field->state().passwordEdit);
        QCOMPARE(field->text(QAccessible::Value), QString(Password.size(), QLatin1Char('*')));
        QAccessibleTextInterface* text = field->textInterface();
        QVERIFY(text != nullptr);
        QVERIFY(!HoldsTyped(text->text(0, text->characterCount())));
        for (int offset = 0; offset < Password.size(); ++offset) {
            int start = 0;
            int end = 0;
            for (auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                  QAccessible::LineBoundary}) {
                QVERIFY(!HoldsTyped(text->textAtOffset(offset, boundary, &start, &end)));
                QVERIFY(!HoldsTyped(text->textBeforeOffset(offset, boundary, &start, &end)));
                QVERIFY(!HoldsTyped(text->textAfterOffset(offset, boundary, &start, &end)));
            }
        }

        d.Key(Qt::Key_A, Qt::AltModifier);  // a change of user empties the field
        QVERIFY(text1->text().isEmpty());

        int inserted = 0;
        int removed = 0;
        for (const Told& told : EventsOf(text1)) {
            QVERIFY2(!HoldsTyped(told.text + told.removed), qPrintable(told.text + told.removed));
            if (told.type == QAccessible::TextInserted || told.type == QAccessible::TextUpdated)
                inserted += static_cast<int>(told.text.count(QLatin1Char('*')));
            if (told.type == QAccessible::TextRemoved || told.type == QAccessible::TextUpdated)
                removed += static_cast<int>(told.removed.count(QLatin1Char('*')));
        }
        // Eleven characters typed; one taken back, and ten by the change of user.
        QCOMPARE(inserted, 11);
        QCOMPARE(removed, 11);
    }

    // The other fields are not masked: typing a new entry is read out.
    void newEntryFieldsTellWhatIsTyped() {
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Click(d.Text(3));
        Events().clear();
        d.Type(QStringLiteral("Neu"));
        QString told;
        for (const Told& event : EventsOf(d.Text(3))) {
            if (event.type == QAccessible::TextInserted) told += event.text;
        }
        QCOMPARE(told, QStringLiteral("Neu"));
    }

    // An entry chosen from the keyboard or with the mouse takes a screen
    // reader's focus by its name, selected in the list of entries, and is
    // the name list's value and text; the list keeps its own name.
    void choosingAnEntryTellsItsName_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("entry");
        QTest::newRow("Down") << "Down"
                              << "Mailserver";
        QTest::newRow("End") << "End"
                             << "Forum";
        QTest::newRow("Down, Down, Up") << "Down Down Up"
                                        << "Mailserver";
        QTest::newRow("mouse") << "mouse"
                               << "Bank";
    }

    void choosingAnEntryTellsItsName() {
        QFETCH(QString, how);
        QFETCH(QString, entry);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        DropDownList* combo = d.Combo1();
        QCOMPARE(QApplication::focusWidget(), combo);
        Events().clear();
        if (how == "mouse") {
            d.Click(combo);
            QAbstractItemView* view = combo->view();
            QTRY_VERIFY(view->isVisible());
            const QPoint bank = view->visualRect(view->model()->index(1, 0)).center();
            QTest::mouseMove(view->viewport(), bank);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, bank);
            QTRY_VERIFY(!view->isVisible());
        } else {
            for (const QString& key : how.split(QLatin1Char(' ')))
                d.Key(key == "Down" ? Qt::Key_Down : key == "Up" ? Qt::Key_Up : Qt::Key_End);
        }
        QCOMPARE(combo->currentText(), entry);

        QVERIFY(!FocusedNames().isEmpty());
        QCOMPARE(FocusedNames().back(), entry);
        const Told& last = [] {
            const Told* found = nullptr;
            for (const Told& told : Events()) {
                if (told.type == QAccessible::Focus) found = &told;
            }
            return *found;
        }();
        QCOMPARE(last.role, QAccessible::ListItem);
        QVERIFY(last.selected);
        // The keyboard stays in the list.
        QCOMPARE(QApplication::focusWidget(), combo);

        QAccessibleInterface* list = Accessible(combo);
        QCOMPARE(list->role(), QAccessible::ComboBox);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Programm aus der Liste wählen"));
        QCOMPARE(list->text(QAccessible::Value), entry);
        QAccessibleTextInterface* text = list->textInterface();
        QVERIFY(text != nullptr);
        QCOMPARE(text->characterCount(), entry.size());
        QCOMPARE(text->text(0, -1), entry);
        // The list of entries is its child, with the chosen one selected.
        QCOMPARE(list->childCount(), 1);
        QAccessibleInterface* entries = list->child(0);
        QCOMPARE(entries->object(), combo->view());
        QCOMPARE(list->indexOfChild(entries), 0);
        QCOMPARE(entries->tableInterface()->selectedCellCount(), 1);
        QCOMPARE(entries->tableInterface()->selectedCells().front()->text(QAccessible::Name),
                 entry);

        // The display fields read out what they show.
        QVERIFY(!d.Text(6)->text().isEmpty());
        for (QLineEdit* display : {d.Text(6), d.Text(2)}) {
            QAccessibleInterface* field = Accessible(display);
            QCOMPARE(field->text(QAccessible::Value), display->text());
            QCOMPARE(field->textInterface()->text(0, field->textInterface()->characterCount()),
                     display->text());
        }
    }

    // Filling the list at an unlock or a save chooses nothing: no entry is
    // told, and the list has no value.
    void refillingTellsNoEntry() {
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        QCOMPARE(FocusedNames().filter(QStringLiteral("Mailserver")), QStringList());
        QCOMPARE(Accessible(d.Combo1())->text(QAccessible::Value), QString());
        QCOMPARE(Accessible(d.Combo1())->textInterface()->characterCount(), 0);

        d.Click(d.Text(3));
        d.Type(QStringLiteral("Neu"));
        Events().clear();
        d.Key(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(d.Names().size(), 4);
        for (const QString& name : d.Names())
            QVERIFY2(!FocusedNames().contains(name), qPrintable(name));
    }

    // A screen reader's press opens the list, as Qt's own box does.
    void pressOpensTheList() {
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        QAccessibleActionInterface* actions = Accessible(d.Combo1())->actionInterface();
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(d.Combo1()->view()->isVisible());
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!d.Combo1()->view()->isVisible());
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
