#pragma once
// A line drawn on the window, one pixel wide, in the window text colour.
// It takes no clicks: they go to the window beneath.

#include <QWidget>

class LineControl : public QWidget {
    Q_OBJECT
public:
    // From (x1, y) to (x2, y) in pixels, x2 excluded.
    LineControl(int x1, int x2, int y, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
