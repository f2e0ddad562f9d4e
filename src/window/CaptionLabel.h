#pragma once
// A caption in the window font, drawn at the font's normal width where it
// fits its room, else narrowed just enough to fit: the rectangles were made
// for a narrower system font. Narrowing scales the drawing, so no second
// font is looked up at start-up.

#include <QLabel>

class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    CaptionLabel(const QString& text, QWidget* parent);

    // room in pixels, from the left of the caption; call after the font and
    // the text are set.
    void FitTo(int room);
    // Below 1 where the caption is narrowed: its width over its normal width.
    qreal Narrowing() const { return m_narrowing; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_narrowing = 1;
};
