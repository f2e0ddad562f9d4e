#include "window/LabelButton.h"

#include <QMouseEvent>

#include "window/Pictures.h"

LabelButton::LabelButton(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette palette = this->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, Qt::white);
    setPalette(palette);
    setCursor(HandCursor());
}

void LabelButton::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void LabelButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click) emit Clicked();
}

void LabelButton::mouseDoubleClickEvent(QMouseEvent* event) {
    m_pressed = false;
    event->accept();
}
