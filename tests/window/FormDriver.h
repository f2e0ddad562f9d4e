#pragma once
// Drives a real Form1 in tests: a list file in a temporary directory, the
// window shown and active, keys through the window like a keyboard's, clicks
// through the application like a mouse's.

#include <QAccessible>
#include <QByteArray>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "FakeFiles.h"
#include "TempDir.h"
#include "store/FileOps.h"
#include "window/DropDownList.h"
#include "window/Form1.h"
#include "window/LabelButton.h"
#include "window/PictureButton.h"

// The committed list: rows "Mailserver" "anna.berg" "Sommer2024", "Bank"
// "kunde4711" "x9@Tz&Q" and "Forum" "anna_b" "p-w/1.2", under key 197
// (the master password "abc").
QByteArray FixtureList();
inline constexpr int FixtureKey = 197;

class ListDir {
public:
    ListDir();
    QString Path() const;
    void Write(const QByteArray& bytes) const;
    QByteArray Read() const;

private:
    TempDir m_dir;
};

// A configuration folder of the test's own (XDG_CONFIG_HOME) while this
// lives, its riegelkammer/riegelkammer.conf holding content; without
// content, there is no such file.
class SettingsFile {
public:
    explicit SettingsFile(const QByteArray& content = QByteArray());
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;
    QString Path() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_before;
    bool m_wasSet = false;
};

class FormDriver {
public:
    explicit FormDriver(const QString& listPath, FileOps& ops = FileOps::System());
    ~FormDriver();

    Form1& form() { return *m_form; }
    QLineEdit* Text(int n) const;
    DropDownList* Combo1() const;
    LabelButton* Button(const char* name) const;  // Label8, Label9, Command2
    PictureButton* Command1() const;

    // One key press and release per character, with the character as its
    // text, to whichever control has the focus ("\b" Backspace, "\x1b"
    // Escape, "\r" Enter).
    void Type(const QString& text);
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Click(QWidget* widget, QPoint at = {});
    // Opens field's own context menu with a right click and chooses the entry
    // whose text starts with action ("&Paste", "Cu&t") when it is enabled;
    // closes the menu otherwise. Whether the entry was there to choose.
    bool FromContextMenu(QLineEdit* field, const char* action);
    // A new entry typed into Text3, Text4 and Text5, moving on with Tab.
    void TypeNewEntry(const QString& name, const QString& user, const QString& password);
    // The master password, then Enter; true once the window is unlocked.
    bool Unlock(const QString& password = QStringLiteral("abc"));
    QStringList Names() const;

private:
    std::unique_ptr<Form1> m_form;
};

// What a lock (the idle one or the session's) must leave: the window locked as
// by "Anwender wechseln", the focus in the empty master field, nothing chosen
// or shown, and nothing on the clipboard. Empty when it is so, else what is
// not.
QString NotLockedAway(FormDriver& d);

// What enciphering a typed text under key gives, as the list file stores it.
std::string Enciphered(const std::string& plain, int key);
// One line of the list file: the three fields enciphered under key.
QByteArray Line(const std::string& name, const std::string& user, const std::string& password,
                int key);

// The texts of the message boxes shown so far, in order.
QStringList ShownTexts();

// What the next modal message box showed, and what a screen reader is told
// of it. buttons are sorted, so that their order on screen does not matter.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
};

// Notes what the next modal message box shows, then presses key in it. The
// box is waited for with a timer, since it runs its own event loop; a parent
// ends that timer with the parent if no box ever comes.
void AnswerNextBox(SeenBox& seen, Qt::Key key, QObject* parent = nullptr);

// What the next request to repeat the master password showed.
struct SeenConfirmation {
    bool seen = false;
    QString title;
    QString prompt;
    bool masked = false;  // the field shows a mask for every character
};

// Types keys (as FormDriver::Type) into the next request to repeat the
// master password, then presses Enter; with cancel, clicks "Abbrechen"
// instead. Waited for as AnswerNextBox waits.
void AnswerConfirmation(SeenConfirmation& seen, const QString& keys, bool cancel = false,
                        QObject* parent = nullptr);
