#pragma once
// A push button that shows a picture, centred, and no caption.

#include <QPixmap>
#include <QPushButton>

class PictureButton : public QPushButton {
    Q_OBJECT
public:
    PictureButton(const QPixmap& picture, QWidget* parent);
    const QPixmap& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};
