#include "window/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <deque>

namespace {

struct Script {
    bool scripted = false;
    std::deque<bool> answers;
    QList<MessageBox::Shown> history;
};

Script& State() {
    static Script script;
    return script;
}

}  // namespace

void MessageBox::Critical(QWidget* parent, const QString& text) {
    State().history.append({Kind::Critical, text});
    if (State().scripted) return;
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(Title), text, QMessageBox::NoButton,
                    parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

bool MessageBox::Ask(QWidget* parent, const QString& text) {
    Script& state = State();
    state.history.append({Kind::Question, text});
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
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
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
