/*
 * Paints the style's plain button panel with the picture centred on it, plus an inset focus frame.
 */
#include "window/PictureButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

PictureButton::PictureButton(const QPixmap& picture, QWidget* parent)
    : QPushButton(parent), m_picture(picture) {
    // So it never becomes the dialog's default button by taking the focus.
    setAutoDefault(false);
    setDefault(false);
}

void PictureButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawPrimitive(QStyle::PE_PanelButtonCommand, option);
    // The picture is the button's face; pressed, it sinks by one pixel.
    QPoint at((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2);
    if (isDown()) at += QPoint(1, 1);
    painter.drawPixmap(at, m_picture);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
