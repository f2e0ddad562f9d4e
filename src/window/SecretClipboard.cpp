/*
 * Puts a chosen entry's user name or password on the clipboard, marked with the password-manager
 * hint, and takes it off again later. The event filter on the listened controls turns Ctrl+C and
 * Ctrl+B into a request to m_source, and Copy places the text and starts the single-shot m_clear
 * timer. Both the timer and the destructor end in ClearIfOurs. m_ours records whether the
 * clipboard still holds our text, and m_setting marks the clipboard changes we cause ourselves, so
 * that only someone else's copy resets m_ours.
 */
#include "window/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QToolTip>
#include <QWidget>

SecretClipboard::SecretClipboard(std::chrono::seconds keep, Source source, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_keep(keep) {
    m_clear.setSingleShot(true);
    connect(&m_clear, &QTimer::timeout, this, &SecretClipboard::ClearIfOurs);
    // Whatever anybody copies after us is theirs: we never clear it.
    connect(QGuiApplication::clipboard(), &QClipboard::changed, this,
            [this](QClipboard::Mode mode) {
                // Our own setMimeData and clear run with m_setting set, so they never reset m_ours
                // here; changes to the selection mode are ignored.
                if (mode == QClipboard::Clipboard && !m_setting) m_ours = false;
            });
}

SecretClipboard::~SecretClipboard() {
    // At exit: nothing of ours is left behind, nor handed to a clipboard
    // manager as the program ends.
    ClearIfOurs();
}

void SecretClipboard::ListenTo(std::initializer_list<QWidget*> controls) {
    for (QWidget* control : controls) control->installEventFilter(this);
}

QString SecretClipboard::KeysTip() const {
    const qint64 seconds = m_keep.count();
    return QStringLiteral(
               "Strg+C kopiert das Passwort des gewählten Eintrags, Strg+B seinen "
               "Benutzernamen. Die Zwischenablage wird nach %1 wieder geleert.")
        .arg(seconds == 1 ? QStringLiteral("1 Sekunde")
                          : QStringLiteral("%1 Sekunden").arg(seconds));
}

bool SecretClipboard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // Only the keypad bit is masked out, so Ctrl with a keypad key counts, while Ctrl+Shift+C is
    // passed on unchanged.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
    Part part;
    switch (key.key()) {
        case Qt::Key_C: {
            const auto* field = qobject_cast<const QLineEdit*>(watched);
            // Returning false lets the line edit copy its own selected text.
            if (field != nullptr && field->hasSelectedText()) return false;  // an ordinary copy
            part = Part::Password;
            break;
        }
        case Qt::Key_B:
            part = Part::UserName;
            break;
        default:
            return false;
    }
    if (const std::optional<QString> text = m_source(part))
        Copy(*text, qobject_cast<QWidget*>(watched));
    // The key is consumed even when the source gives nothing, so Ctrl+B never reaches the control.
    return true;
}

void SecretClipboard::Copy(const QString& text, QWidget* near) {
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QString::fromLatin1(HintType), QByteArray(HintSecret));
    m_setting = true;
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    m_setting = false;
    m_ours = true;
    // start restarts a running timer, so a second copy gets the full keep time counted from its
    // own moment.
    m_clear.start(m_keep);
    if (near != nullptr)
        QToolTip::showText(near->mapToGlobal(QPoint(0, near->height())), QStringLiteral("kopiert"),
                           near);
}

void SecretClipboard::ClearIfOurs() {
    // Stopping first means a pending timeout cannot fire after an explicit clear.
    m_clear.stop();
    // The clipboard is reached only while an application object still exists.
    if (!m_ours || QGuiApplication::instance() == nullptr) return;
    m_setting = true;
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    m_setting = false;
    m_ours = false;
}
