/*
 * Builds the message boxes on QMessageBox around one shared Script state. Every call records its
 * kind and text in the history first. Ask then uses a queued answer if there is one, and a
 * scripted run shows no dialog. Run shows the modal box and afterwards hands focus and activation
 * back to the parent's window.
 */
#include "window/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <deque>

namespace {

struct Script {
    bool scripted = false;
    // Answers are used oldest first, one per question.
    std::deque<bool> answers;
    QList<MessageBox::Shown> history;
};

Script& State() {
    static Script script;
    return script;
}

// Shows the box until it is answered, then gives the keyboard back to the
// control that had it, in an active window. A window manager would make
// the window active again; without one (a bare X server, a kiosk) nothing
// does, and the keys would go nowhere.
void Run(QMessageBox& box, const QString& text) {
    // Read out as a dialog with its text.
    box.setAccessibleDescription(text);
    // QPointer reads null if the control or window is deleted while the box is open, instead of
    // dangling.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const QPointer<QWidget> window = box.parentWidget() ? box.parentWidget()->window() : nullptr;
    box.exec();
    // With the parent window gone or hidden, there is nothing to give the focus back to.
    if (window.isNull() || !window->isVisible()) return;
    if (!focus.isNull() && focus->window() == window && focus->isEnabled())
        focus->setFocus(Qt::ActiveWindowFocusReason);
    window->activateWindow();
}

void Tell(QWidget* parent, MessageBox::Kind kind, const QString& text) {
    // Recorded before the scripted check, so History holds boxes both shown and not shown.
    State().history.append({kind, text});
    if (State().scripted) return;
    const QMessageBox::Icon icon = kind == MessageBox::Kind::Information ? QMessageBox::Information
                                   : kind == MessageBox::Kind::Warning   ? QMessageBox::Warning
                                                                         : QMessageBox::Critical;
    QMessageBox box(icon, QString::fromLatin1(MessageBox::Title), text, QMessageBox::NoButton,
                    parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    // The one OK button is also the escape button, so Enter and Escape both close the box.
    box.setEscapeButton(ok);
    Run(box, text);
}

}  // namespace

void MessageBox::Critical(QWidget* parent, const QString& text) {
    Tell(parent, Kind::Critical, text);
}

void MessageBox::Warn(QWidget* parent, const QString& text) {
    Tell(parent, Kind::Warning, text);
}

void MessageBox::Inform(QWidget* parent, const QString& text) {
    Tell(parent, Kind::Information, text);
}

bool MessageBox::Ask(QWidget* parent, const QString& text, Default answer) {
    Script& state = State();
    state.history.append({Kind::Question, text});
    // A queued answer is used even when the run is not scripted, and the dialog is skipped.
    if (!state.answers.empty()) {
        const bool yes = state.answers.front();
        state.answers.pop_front();
        return yes;
    }
    if (state.scripted) return false;
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(Title), text, QMessageBox::NoButton,
                    parent);
    QPushButton* yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
    box.setDefaultButton(answer == Default::Yes ? yes : no);
    box.setEscapeButton(no);
    Run(box, text);
    // Any answer but Ja, Escape included, gives false.
    return box.clickedButton() == yes;
}

void MessageBox::QueueAnswer(bool yes) {
    State().answers.push_back(yes);
}
void MessageBox::SetScripted(bool scripted) {
    State().scripted = scripted;
}
const QList<MessageBox::Shown>& MessageBox::History() {
    return State().history;
}
void MessageBox::ClearHistory() {
    State().history.clear();
}
