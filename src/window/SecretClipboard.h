#pragma once
// Copies a user name or a password to the clipboard the way a password
// keeper should: marked as secret for clipboard managers (which then keep no
// history of it), taken off again after a while if the clipboard still holds
// it, and taken off when the program ends. Ctrl+C copies the chosen entry's
// password and Ctrl+B its user name from the controls it listens to, except
// that Ctrl+C keeps its usual meaning in a field with a selection. A screen
// reader hears "kopiert", never what was copied.

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>

class QWidget;

class SecretClipboard : public QObject {
    Q_OBJECT
public:
    // The type that tells clipboard managers what the data is.
    static constexpr const char* HintType = "x-kde-passwordManagerHint";
    static constexpr const char* HintSecret = "secret";

    enum class Part { UserName, Password };
    // What to copy of the chosen entry; nothing when no entry is chosen.
    using Source = std::function<std::optional<QString>(Part)>;

    SecretClipboard(std::chrono::seconds keep, Source source, QObject* parent);
    ~SecretClipboard() override;

    void ListenTo(std::initializer_list<QWidget*> controls);
    // The keys and how long a copy stays, in the window's words.
    QString KeysTip() const;
    // Takes our copy off the clipboard, if it still holds it.
    void ClearIfOurs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Copy(const QString& text, QWidget* near);

    Source m_source;
    std::chrono::seconds m_keep;
    QTimer m_clear;
    bool m_ours = false;     // the clipboard holds what we put there
    bool m_setting = false;  // the clipboard's change is our own
};
