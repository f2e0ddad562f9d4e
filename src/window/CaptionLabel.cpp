#include "window/CaptionLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QtMath>

CaptionLabel::CaptionLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void CaptionLabel::FitTo(int room) {
    const qreal need = QFontMetricsF(font()).horizontalAdvance(text());
    m_narrowing = need > room && room > 0 ? room / need : 1;
    update();
}

void CaptionLabel::paintEvent(QPaintEvent* event) {
    if (m_narrowing >= 1) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.scale(m_narrowing, 1);
    const QRect area(0, 0, qCeil(width() / m_narrowing), height());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), text(),
                          foregroundRole());
}
