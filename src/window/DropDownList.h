#pragma once
// A drop-down list without typing whose drop-down part is at least as wide
// as the width set with CB_SETDROPPEDWIDTH.

#include <QComboBox>

class DropDownList : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownList(QWidget* parent);
    void showPopup() override;
};
