#pragma once
// Keeps the text of a password field out of the X primary selection, where
// any program (and a middle click) could read it. A line edit puts its
// selected text there after every mouse selection and after every key it
// handles that leaves a selection behind; for the fields it guards, the
// keys that select are carried out here instead, the same way, and a
// release of the left button after selecting is not passed on. Selecting,
// copying with Ctrl+C and everything else work as before.

#include <QObject>

class QLineEdit;

class PrimarySelectionGuard : public QObject {
    Q_OBJECT
public:
    explicit PrimarySelectionGuard(QObject* parent) : QObject(parent) {}
    void Guard(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
