#include "window/ConfirmMasterDialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/Form1Model.h"
#include "window/KeyCodes.h"
#include "window/MessageBox.h"

const QString ConfirmMasterDialog::Prompt = QStringLiteral(
    "Die Liste wird jetzt zum ersten Mal gespeichert.\n"
    "Bitte geben Sie Ihr Hauptpasswort zur Bestätigung noch einmal ein:");

ConfirmMasterDialog::ConfirmMasterDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ConfirmMaster"));
    setWindowTitle(QString::fromLatin1(MessageBox::Title));
    setModal(true);
    auto* prompt = new QLabel(Prompt, this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("Repeat"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_field->setAccessibleName(QStringLiteral("Hauptpasswort wiederholen"));
    prompt->setBuddy(m_field);
    m_field->installEventFilter(this);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter in the field ends it through the master field's rule, never a
    // default button.
    for (QAbstractButton* button : buttons->buttons()) {
        if (auto* push = qobject_cast<QPushButton*>(button)) push->setAutoDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
    m_field->setFocus(Qt::OtherFocusReason);
}

std::optional<int> ConfirmMasterDialog::Ask(QWidget* parent) {
    ConfirmMasterDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.m_key.Value();
}

bool ConfirmMasterDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_field || event->type() != QEvent::KeyPress) return false;
    const auto& press = static_cast<const QKeyEvent&>(*event);
    const KeyCode key = KeyCodeOf(press);
    if (key.kind == KeyCode::Kind::None) return false;
    if (key.kind == KeyCode::Kind::Command) return true;
    const std::optional<int> code =
        key.kind == KeyCode::Kind::Code ? std::optional<int>(key.code) : std::nullopt;
    const Form1Model::KeyResult result =
        Form1Model::PressKey(EditField::Text1, code, !m_field->text().isEmpty(), &m_key);
    if (!result.message.empty()) {
        MessageBox::Critical(this,
                             QString::fromUtf8(result.message.data(),
                                               static_cast<qsizetype>(result.message.size())));
    }
    if (result.nextField) {
        accept();
        return true;
    }
    // Escape counts as in the master field, and does not cancel.
    return result.suppress || press.key() == Qt::Key_Escape;
}
