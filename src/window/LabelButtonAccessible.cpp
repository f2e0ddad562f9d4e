/*
 * Gives screen readers a button view of a LabelButton. Its name comes from the accessible name or
 * else the caption, and its shortcut is both its accelerator and the key binding of its one press
 * action. The action is offered only while the button is enabled, and the button is never
 * focusable. A factory registered once maps LabelButton, DropDownList and LineControl to their
 * interfaces.
 */
#include "window/LabelButtonAccessible.h"

#include <QMetaObject>

#include "window/DropDownList.h"
#include "window/DropDownListAccessible.h"
#include "window/LabelButton.h"
#include "window/LineControl.h"

LabelButtonAccessible::LabelButtonAccessible(LabelButton* button)
    : QAccessibleWidget(button, QAccessible::Button) {}

LabelButton* LabelButtonAccessible::Button() const {
    // The cast holds because the constructor takes only a LabelButton.
    return static_cast<LabelButton*>(widget());
}

QString LabelButtonAccessible::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Name:
            // An explicit accessible name wins over the caption.
            if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
            return Button()->text();
        case QAccessible::Accelerator:
            return Button()->Shortcut().toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
    }
}

QAccessible::State LabelButtonAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // Matches the NoFocus policy the button sets on itself.
    state.focusable = false;
    return state;
}

QStringList LabelButtonAccessible::actionNames() const {
    // A disabled button offers no action, so doAction has nothing a reader could ask for.
    if (!widget()->isEnabled()) return {};
    return {pressAction()};
}

void LabelButtonAccessible::doAction(const QString& actionName) {
    if (actionName != pressAction() || !widget()->isEnabled()) return;
    // Later, from the window's event loop, as a click would: the caller (a
    // screen reader waiting for an answer) is not held up by a question.
    QMetaObject::invokeMethod(Button(), &LabelButton::Press, Qt::QueuedConnection);
}

QStringList LabelButtonAccessible::keyBindingsForAction(const QString& actionName) const {
    // With no shortcut set, the press action lists no key.
    if (actionName != pressAction() || Button()->Shortcut().isEmpty()) return {};
    return {Button()->Shortcut().toString(QKeySequence::NativeText)};
}

namespace {

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* button = qobject_cast<LabelButton*>(object)) return new LabelButtonAccessible(button);
    if (auto* list = qobject_cast<DropDownList*>(object)) return new DropDownListAccessible(list);
    if (auto* line = qobject_cast<LineControl*>(object))
        return new QAccessibleWidget(line, QAccessible::Separator);
    // nullptr leaves the object to Qt's other factories and its default interfaces.
    return nullptr;
}

}  // namespace

void LabelButtonAccessible::InstallFactory() {
    // The static's initialiser runs once, so repeated calls never register the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}
