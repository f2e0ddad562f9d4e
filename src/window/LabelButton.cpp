/*
 * Makes a caption label act as a button, with white text, the hand cursor and no focus. A left
 * click counts only when it is both pressed and released inside the label. Press is the one path
 * by which a click, the shortcut and the accessibility press all emit Clicked.
 */
#include "window/LabelButton.h"

#include <QMouseEvent>
#include <QShortcut>

#include "window/Pictures.h"

LabelButton::LabelButton(const QString& caption, QWidget* parent) : CaptionLabel(caption, parent) {
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette palette = this->palette();
    // All three groups are set, so the caption stays white when the window is inactive or the
    // label is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, Qt::white);
    setPalette(palette);
    setCursor(HandCursor());
}

void LabelButton::SetShortcut(const QKeySequence& key) {
    m_shortcut = key;
    // Active wherever the focus is in this window, and never a focus of its own.
    auto* shortcut = new QShortcut(key, this, this, &LabelButton::Press, Qt::WindowShortcut);
    // A held key presses once, not once per repeat.
    shortcut->setAutoRepeat(false);
    setToolTip(QStringLiteral("Tastenkürzel: %1").arg(key.toString(QKeySequence::NativeText)));
}

void LabelButton::Press() {
    emit Clicked();
}

void LabelButton::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms the click; a press with any other button disarms it.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void LabelButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the label cancels the click, as it does on a push button.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // The button is disarmed before Press runs, so a handler that opens a dialog finds it unarmed.
    if (click) Press();
}

void LabelButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The release that ends the double-click then finds m_pressed false and emits nothing.
    m_pressed = false;
    event->accept();
}
