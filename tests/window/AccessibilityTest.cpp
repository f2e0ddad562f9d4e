// What a screen reader is told, as the events reach the platform's bridge:
// nothing typed into the master password field. The platform's accessibility is switched on as a
// screen reader would, and a recorder stands where the bridge would: behind
// the window's own filter, installed before the first window.

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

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
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
