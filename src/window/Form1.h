#pragma once
// The one window of the program: its controls, its background and its
// questions. Clicks, keys and focus changes become calls of Form1Model, which
// holds the state for the run; the window shows what they come to.
//
// Locked: the master password is being typed into Text1. Unlocked: Text1
// has lost the focus to another control of this window, and the list file
// has been loaded with the key it summed.

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "model/Form1Model.h"
#include "model/KeyRules.h"

class DropDownList;
class FileOps;
class LabelButton;
class LineControl;
class PictureButton;
class QFocusEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class SecretClipboard;
class SessionLockWatcher;

class Form1 : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* Title = "Riegelkammer";
    static constexpr const char* WindowClass = "ThunderRT5Main";
    static constexpr std::uint32_t BaseColour = 0x00C0C0C0;
    static constexpr std::uint32_t GradientColour1 = 0x00FF7000;
    static constexpr std::uint32_t GradientColour2 = 0x00FFD000;
    static constexpr int ClientWidth = 7155 / 15;  // pixels
    static constexpr int ClientHeight = 4395 / 15;
    // Where the line ends: the right edge of what the window shows.
    static constexpr int ContentRight = 7080 / 15;

    static const QString DeleteQuestion;
    static const QString NoListYetMessage;
    static const QString MastersDifferMessage;

    // The list file is listPath; ops makes its system calls (the real
    // ones where none is given).
    explicit Form1(std::filesystem::path listPath, QWidget* parent = nullptr);
    Form1(std::filesystem::path listPath, FileOps& ops, QWidget* parent = nullptr);
    ~Form1() override;

    bool IsUnlocked() const { return m_model.CurrentState() == Form1Model::State::Unlocked; }
    // The safety the settings ask for (copying with clearing, the lock when
    // idle) is in place: after the first paint, or at the first unlock.
    bool Safe() const { return m_clipboard != nullptr; }

signals:
    void FirstPainted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct EditControl {
        QLineEdit* edit = nullptr;
        EditField field = EditField::Text1;
        int column = -1;  // the field buffer, for the new-entry fields
    };

    void Centre();
    void CreateControls();
    // Accessible names, each field labelled by its caption.
    void NameControls();
    // Readable colours for the desktop's palette as it is now.
    void ApplyPalettes();
    // Text1's colours for the state: its base is the base colour once unlocked.
    void ApplyText1Palette();
    const EditControl* EditControlOf(const QObject* object) const;
    // true when the key is suppressed.
    bool OnKeyPress(const EditControl& control, const QKeyEvent& event);
    void OnText1FocusOut(const QFocusEvent& event);
    void RefreshBuffer(const EditControl& control);

    void Unlock();
    void ShowEntry(int index);
    void SaveEntry();
    void DeleteEntry();
    void ChangeUser();
    // The version, the licence and what protects the list: F1.
    void ShowAbout();
    void Exit();
    bool MayLeave();
    void FillNameList();
    void ShowMessage(const std::string& message);
    void Tell(const Form1Model::Result& result);

    // Copying with clearing, no password in the primary selection, the lock
    // when idle, as the settings say; once.
    void SetUpSafety();
    // Idle, or the desktop session locked: as a change of user, and our copy
    // taken off the clipboard.
    void LockAway();
    // Once the event loops above loopLevel have ended.
    void ChangeUserOnLevel(int loopLevel);
    void WatchSessionLock();
    // Before the first save of a new list: the master password once more.
    bool ConfirmFirstSave();

    Form1Model m_model;

    // The background's bands span its width, so one column holds all of it.
    QImage m_background;
    QSize m_backgroundSize;
    bool m_shown = false;
    bool m_painted = false;
    bool m_backgroundPressed = false;
    bool m_leaving = false;  // the user has chosen to end the program
    bool m_toldNoList = false;
    SecretClipboard* m_clipboard = nullptr;
    SessionLockWatcher* m_sessionLock = nullptr;

    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QLineEdit* m_text3 = nullptr;
    QLineEdit* m_text4 = nullptr;
    QLineEdit* m_text5 = nullptr;
    QLineEdit* m_text6 = nullptr;
    DropDownList* m_combo1 = nullptr;
    LabelButton* m_label8 = nullptr;
    LabelButton* m_label9 = nullptr;
    LabelButton* m_command2 = nullptr;
    PictureButton* m_command1 = nullptr;
    std::array<QLabel*, 7> m_captions{};
    std::array<EditControl, 4> m_edits{};
    LineControl* m_line1 = nullptr;
};
