#pragma once
// Asks for the master password once more before a new list is first
// written: a typing error in the first password would otherwise become the
// key of every entry saved. One field, whose keys pass the master field's
// rules and are summed exactly as there (a correction with Backspace counts
// too, and so does Escape); Enter or "OK" ends it, "Abbrechen" cancels.

#include <QDialog>
#include <QString>
#include <optional>

#include "cipher/MasterKey.h"

class QLineEdit;

class ConfirmMasterDialog : public QDialog {
    Q_OBJECT
public:
    static const QString Prompt;

    explicit ConfirmMasterDialog(QWidget* parent);

    // The sum of the keys typed, or nothing when cancelled.
    static std::optional<int> Ask(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field = nullptr;
    MasterKey m_key;
};
