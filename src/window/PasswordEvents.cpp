/*
 * Installs an accessibility update handler for every QLineEdit whose echo mode is not Normal. For
 * those fields it replaces the text in text and value events with the same number of stars. Every
 * event is then passed on, to the handler installed before it or, if there was none, to Qt's own
 * dispatch.
 */
#include "window/PasswordEvents.h"

#include <QAccessible>
#include <QLineEdit>
#include <QString>

namespace {

// The handler installed before Filter; null means Qt's own dispatch.
QAccessible::UpdateHandler s_behind = nullptr;

void Filter(QAccessibleEvent* event);

// Qt passes an event on to the platform's bridge only from its own
// dispatch, and only while no handler is installed: the filter steps aside
// for it. The dispatch gives a table's model change to the table before any
// handler, so that one is not dispatched twice; the bridge ignores it.
void PassOn(QAccessibleEvent* event) {
    if (s_behind != nullptr) {
        s_behind(event);
        return;
    }
    if (event->type() == QAccessible::TableModelChanged) return;
    // While Filter is installed, updateAccessibility would call it again and recurse. Taking it
    // out for the call and putting it back afterwards avoids this.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(Filter);
}

bool HidesItsText(const QObject* object) {
    const auto* field = qobject_cast<const QLineEdit*>(object);
    // NoEcho, Password and PasswordEchoOnEdit all count as hiding the text.
    return field != nullptr && field->echoMode() != QLineEdit::Normal;
}

QString Stars(const QString& text) {
    // One star per UTF-16 unit, so "abc" gives "***".
    return QString(text.size(), QLatin1Char('*'));
}

void Filter(QAccessibleEvent* event) {
    QObject* field = event->object();
    if (!HidesItsText(field)) {
        PassOn(event);
        return;
    }
    switch (event->type()) {
        case QAccessible::TextInserted: {
            const auto& typed = static_cast<const QAccessibleTextInsertEvent&>(*event);
            // Position and cursor are kept and only the text is starred, so the reader still
            // follows where the change was.
            QAccessibleTextInsertEvent masked(field, typed.changePosition(),
                                              Stars(typed.textInserted()));
            masked.setCursorPosition(typed.cursorPosition());
            PassOn(&masked);
            break;
        }
        case QAccessible::TextRemoved: {
            const auto& removed = static_cast<const QAccessibleTextRemoveEvent&>(*event);
            QAccessibleTextRemoveEvent masked(field, removed.changePosition(),
                                              Stars(removed.textRemoved()));
            masked.setCursorPosition(removed.cursorPosition());
            PassOn(&masked);
            break;
        }
        case QAccessible::TextUpdated: {
            const auto& updated = static_cast<const QAccessibleTextUpdateEvent&>(*event);
            // Both texts are starred: replacing "ab" with "xyz" reports "**" removed and "***"
            // inserted.
            QAccessibleTextUpdateEvent masked(field, updated.changePosition(),
                                              Stars(updated.textRemoved()),
                                              Stars(updated.textInserted()));
            masked.setCursorPosition(updated.cursorPosition());
            PassOn(&masked);
            break;
        }
        case QAccessible::ValueChanged: {
            const auto& changed = static_cast<const QAccessibleValueChangeEvent&>(*event);
            // The value is converted to a string, then starred.
            QAccessibleValueChangeEvent masked(field, Stars(changed.value().toString()));
            PassOn(&masked);
            break;
        }
        default:
            // Other event types go through unchanged.
            PassOn(event);
            break;
    }
}

}  // namespace

void PasswordEvents::Install() {
    static const bool installed = [] {
        // installUpdateHandler returns the previous handler; keeping it means events still reach
        // that handler after the filter.
        s_behind = QAccessible::installUpdateHandler(Filter);
        return true;
    }();
    (void)installed;
}
