#pragma once
// A drop-down list without typing whose drop-down part is at least as wide
// as the width set with CB_SETDROPPEDWIDTH. An entry chosen from the keyboard
// or with the mouse is told to a screen reader by its name. With the focus
// it shows a frame that can be seen on the window's gradient.

#include <QComboBox>

class DropDownList : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownList(QWidget* parent);
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void TellChoice(int row);
};
