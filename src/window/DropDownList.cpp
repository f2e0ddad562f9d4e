#include "window/DropDownList.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QItemSelectionModel>
#include <QPainter>

#include "platform/User32.h"

namespace {

// The focus frame: this wide, this far inside the box's edge.
constexpr int FocusFrameWidth = 2;
constexpr int FocusFrameInset = 1;

}  // namespace

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // The user's choices only: refilling the list moves the current entry too.
    connect(this, &QComboBox::activated, this, &DropDownList::TellChoice);
}

void DropDownList::showPopup() {
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    const long wanted = platform::SendMessageA(this, platform::CB_GETDROPPEDWIDTH, 0, 0);
    if (popup != this->window() && popup->width() < wanted)
        popup->resize(static_cast<int>(wanted), popup->height());
}

// The style's own focus frame is a line in the highlight colour, hardly
// seen on the blue gradient around the box. This one lies inside the box,
// on its face, in the colour of its text, which reads on that face; the
// box keeps its size and nothing around it moves.
void DropDownList::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    const QColor ink = palette().color(QPalette::ButtonText);
    const QRect frame =
        rect().adjusted(FocusFrameInset, FocusFrameInset, -FocusFrameInset, -FocusFrameInset);
    const int w = FocusFrameWidth;
    painter.fillRect(frame.left(), frame.top(), frame.width(), w, ink);
    painter.fillRect(frame.left(), frame.bottom() - w + 1, frame.width(), w, ink);
    painter.fillRect(frame.left(), frame.top(), w, frame.height(), ink);
    painter.fillRect(frame.right() - w + 1, frame.top(), w, frame.height(), ink);
}

// The chosen entry is marked selected in the list of entries, as an open
// list marks it, and takes a screen reader's focus as it would there: Qt
// tells of a changed choice in a closed list only by its value, which Orca
// takes for a redundant notice and does not speak.
void DropDownList::TellChoice(int row) {
    if (row < 0 || !QAccessible::isActive()) return;
    const QModelIndex chosen = model()->index(row, modelColumn(), rootModelIndex());
    view()->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    if (!hasFocus()) return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view());
    if (list == nullptr || list->tableInterface() == nullptr) return;
    QAccessibleInterface* entry = list->tableInterface()->cellAt(row, modelColumn());
    if (entry == nullptr) return;
    QAccessibleEvent focus(entry, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}
