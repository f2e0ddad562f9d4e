/*
 * Draws a horizontal line as a one-pixel-high widget in the WindowText colour, ignoring mouse and
 * focus.
 */
#include "window/LineControl.h"

#include <QPainter>

LineControl::LineControl(int x1, int x2, int y, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(x1, y, x2 - x1, 1);
}

void LineControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::WindowText));
}
