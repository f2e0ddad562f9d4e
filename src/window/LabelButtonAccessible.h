#pragma once
// How a screen reader sees a label-button: a push button named by its
// caption, with a press action that acts as a click, and no focus of its own.

#include <QAccessibleWidget>

class LabelButton;

class LabelButtonAccessible : public QAccessibleWidget {
public:
    explicit LabelButtonAccessible(LabelButton* button);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    // Installs the factory that gives every label-button this interface, the
    // name list its own (DropDownListAccessible) and the window's line the
    // role of a separator; once per run.
    static void InstallFactory();

private:
    LabelButton* Button() const;
};
