#include "window/DropDownListAccessible.h"

#include <QAbstractItemView>
#include <algorithm>

#include "window/DropDownList.h"

DropDownListAccessible::DropDownListAccessible(DropDownList* list)
    : QAccessibleWidget(list, QAccessible::ComboBox) {}

DropDownList* DropDownListAccessible::List() const {
    return static_cast<DropDownList*>(widget());
}

QString DropDownListAccessible::Chosen() const {
    return List()->currentText();
}

void* DropDownListAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int DropDownListAccessible::childCount() const {
    return List()->view() != nullptr ? 1 : 0;
}

QAccessibleInterface* DropDownListAccessible::child(int index) const {
    if (index != 0 || List()->view() == nullptr) return nullptr;
    return QAccessible::queryAccessibleInterface(List()->view());
}

int DropDownListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return child != nullptr && child->object() == List()->view() ? 0 : -1;
}

// The name stays the caption's whatever is chosen (Qt's own box would take
// the chosen name as its name), so that the list keeps one name.
QString DropDownListAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) return Chosen();
    return QAccessibleWidget::text(t);
}

QStringList DropDownListAccessible::actionNames() const {
    return QAccessibleWidget::actionNames() << showMenuAction() << pressAction();
}

void DropDownListAccessible::doAction(const QString& actionName) {
    if (actionName != showMenuAction() && actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (List()->view()->isVisible())
        List()->hidePopup();
    else
        List()->showPopup();
}

QString DropDownListAccessible::text(int startOffset, int endOffset) const {
    const QString chosen = Chosen();
    if (endOffset < 0 || endOffset > chosen.size()) endOffset = static_cast<int>(chosen.size());
    startOffset = std::clamp(startOffset, 0, endOffset);
    return chosen.mid(startOffset, endOffset - startOffset);
}

int DropDownListAccessible::characterCount() const {
    return static_cast<int>(Chosen().size());
}

void DropDownListAccessible::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
}

QString DropDownListAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return {};
}
