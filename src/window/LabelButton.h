#pragma once
// A label that acts as a button: transparent, white centred caption, our
// hand cursor, a click with the left button; it never takes the focus, so
// clicking it leaves the focus where it was. Its shortcut and a screen
// reader's press act exactly as a click.

#include <QKeySequence>

#include "window/CaptionLabel.h"

class LabelButton : public CaptionLabel {
    Q_OBJECT
public:
    LabelButton(const QString& caption, QWidget* parent);

    // The key that presses it from anywhere in its window; its tooltip names it.
    void SetShortcut(const QKeySequence& key);
    const QKeySequence& Shortcut() const { return m_shortcut; }

public slots:
    // As a click.
    void Press();

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The second click of a double-click is no click of its own: one save,
    // not two.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
    QKeySequence m_shortcut;
};
