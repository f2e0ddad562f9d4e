#include "window/DropDownList.h"

#include <QAbstractItemView>

#include "platform/User32.h"

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
}

void DropDownList::showPopup() {
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    const long wanted = platform::SendMessageA(this, platform::CB_GETDROPPEDWIDTH, 0, 0);
    if (popup != this->window() && popup->width() < wanted)
        popup->resize(static_cast<int>(wanted), popup->height());
}
