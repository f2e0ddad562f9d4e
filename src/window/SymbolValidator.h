#pragma once
// Keeps a new-entry field to the cipher alphabet whatever the edit: a paste,
// a drop or an input method that would bring in another character is undone
// by the field, and Refused() is emitted once control is back in the event
// loop.

#include <QValidator>

class SymbolValidator : public QValidator {
    Q_OBJECT
public:
    explicit SymbolValidator(QObject* parent);
    State validate(QString& input, int& pos) const override;

signals:
    void Refused();
};
