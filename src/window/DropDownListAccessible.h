#pragma once
// How a screen reader sees the name list: a combo box named by its caption,
// whose value is the chosen entry's name, with the list of entries as its
// child, as Qt's own combo box has it. The chosen name is also the box's
// read-only text: Qt 6.4 gives a combo box no selection interface on
// AT-SPI, and without one a screen reader (Orca) looks for the value of a
// closed list in its text only; it read the list on focus without a value.

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>

class DropDownList;

class DropDownListAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DropDownListAccessible(DropDownList* list);

    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // The chosen name, read only, with the caret at its start.
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int* startOffset, int* endOffset) const override;
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    DropDownList* List() const;
    QString Chosen() const;
};
