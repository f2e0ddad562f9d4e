#include "FormDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

#include "cipher/Modul_Glo.h"
#include "window/ConfirmMasterDialog.h"
#include "window/MessageBox.h"

namespace {

void TypeInto(QWindow* window, const QString& text) {
    for (QChar ch : text) {
        switch (ch.unicode()) {
            case u'\b':
                QTest::keyClick(window, Qt::Key_Backspace);
                continue;
            case u'\x1b':
                QTest::keyClick(window, Qt::Key_Escape);
                continue;
            case u'\r':
                QTest::keyClick(window, Qt::Key_Return);
                continue;
            default:
                break;
        }
        // Qt's key codes for Latin-1 are the upper-case characters.
        const char16_t upper = ch.toUpper().unicode();
        const Qt::Key key = upper >= 0x20 && upper <= 0xFF ? Qt::Key(upper) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(ch), Qt::NoModifier);
    }
}

// Calls take with every modal window until it takes one (returns true).
void WhenModal(QObject* parent, std::function<bool(QWidget*)> take) {
    auto* timer = new QTimer(parent);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, take = std::move(take)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !take(modal)) return;
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

}  // namespace

QByteArray FixtureList() {
    QFile file(QStringLiteral(RIEGELKAMMER_WINDOW_FIXTURES "/RegeditX.dll"));
    if (!file.open(QIODevice::ReadOnly)) qFatal("fixture list missing");
    return file.readAll();
}

ListDir::ListDir() = default;

QString ListDir::Path() const {
    return QString::fromStdString((m_dir / "RegeditX.dll").string());
}

void ListDir::Write(const QByteArray& bytes) const {
    QFile file(Path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the list");
}

QByteArray ListDir::Read() const {
    QFile file(Path());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

SettingsFile::SettingsFile(const QByteArray& content)
    : m_before(qgetenv("XDG_CONFIG_HOME")), m_wasSet(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    if (!m_dir.isValid()) qFatal("no temporary directory");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
    if (content.isNull()) return;
    QDir().mkpath(m_dir.filePath(QStringLiteral("riegelkammer")));
    QFile file(Path());
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the settings");
}

SettingsFile::~SettingsFile() {
    if (m_wasSet) {
        qputenv("XDG_CONFIG_HOME", m_before);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
}

QString SettingsFile::Path() const {
    return m_dir.filePath(QStringLiteral("riegelkammer/riegelkammer.conf"));
}

FormDriver::FormDriver(const QString& listPath, FileOps& ops)
    : m_form(std::make_unique<Form1>(listPath.toStdString(), ops)) {
    m_form->show();
    m_form->activateWindow();  // where no window manager does it
    if (!QTest::qWaitForWindowActive(m_form.get())) qFatal("the window did not become active");
    // What follows the first paint, as a user finds it when they start typing.
    if (!QTest::qWaitFor([this] { return m_form->Safe(); }))
        qFatal("the window's safety was not set up after its first paint");
}

FormDriver::~FormDriver() = default;

QLineEdit* FormDriver::Text(int n) const {
    return m_form->findChild<QLineEdit*>(QStringLiteral("Text%1").arg(n));
}
DropDownList* FormDriver::Combo1() const {
    return m_form->findChild<DropDownList*>(QStringLiteral("Combo1"));
}
LabelButton* FormDriver::Button(const char* name) const {
    return m_form->findChild<LabelButton*>(QString::fromLatin1(name));
}
PictureButton* FormDriver::Command1() const {
    return m_form->findChild<PictureButton*>(QStringLiteral("Command1"));
}

void FormDriver::Type(const QString& text) {
    TypeInto(m_form->windowHandle(), text);
}

void FormDriver::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(m_form->windowHandle(), key, modifiers);
}

void FormDriver::Click(QWidget* widget, QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

bool FormDriver::FromContextMenu(QLineEdit* field, const char* action) {
    const QPoint at = field->mapTo(m_form.get(), QPoint(5, field->height() / 2));
    QTest::mouseClick(m_form->windowHandle(), Qt::RightButton, {}, at);
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
        qFatal("no context menu opened");
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) qFatal("the popup is not a menu");
    QAction* chosen = nullptr;
    for (QAction* entry : menu->actions()) {
        if (entry->text().startsWith(QLatin1String(action))) chosen = entry;
    }
    if (chosen == nullptr) qFatal("the context menu has no entry %s", action);
    const bool enabled = chosen->isEnabled();
    if (enabled) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    } else {
        QTest::keyClick(menu, Qt::Key_Escape);
    }
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }))
        qFatal("the context menu did not close");
    return enabled;
}

void FormDriver::TypeNewEntry(const QString& name, const QString& user, const QString& password) {
    Click(Text(3));
    Type(name);
    Key(Qt::Key_Tab);
    Type(user);
    Key(Qt::Key_Tab);
    Type(password);
}

bool FormDriver::Unlock(const QString& password) {
    Type(password);
    Key(Qt::Key_Return);
    return QTest::qWaitFor([this] { return m_form->IsUnlocked(); }, 2000);
}

QStringList FormDriver::Names() const {
    QStringList names;
    for (int i = 0; i < Combo1()->count(); ++i) names << Combo1()->itemText(i);
    return names;
}

QString NotLockedAway(FormDriver& d) {
    const std::pair<bool, const char*> checks[] = {
        {!d.form().IsUnlocked(), "the window is not locked"},
        {QApplication::focusWidget() == d.Text(1), "the focus is not in the master field"},
        {d.Text(1)->isEnabled() && d.Text(1)->text().isEmpty(), "the master field is not ready"},
        {d.Combo1()->currentIndex() == -1, "an entry is chosen"},
        {d.Text(2)->text().isEmpty() && d.Text(6)->text().isEmpty(), "an entry is shown"},
        {QGuiApplication::clipboard()->text().isEmpty(), "the clipboard holds something"},
    };
    for (const auto& [right, wrong] : checks) {
        if (!right) return QString::fromLatin1(wrong);
    }
    return {};
}

std::string Enciphered(const std::string& plain, int key) {
    SymbolRing ring;
    ring.Build();
    std::string out;
    for (char ch : plain) out += EncipherSymbol(ring, ch, key);
    return out;
}

QByteArray Line(const std::string& name, const std::string& user, const std::string& password,
                int key) {
    return QByteArray::fromStdString(Enciphered(name, key) + "##" + Enciphered(user, key) + "##" +
                                     Enciphered(password, key) + "\r\n");
}

QStringList ShownTexts() {
    QStringList texts;
    for (const MessageBox::Shown& shown : MessageBox::History()) texts << shown.text;
    return texts;
}

void AnswerNextBox(SeenBox& seen, Qt::Key key, QObject* parent) {
    WhenModal(parent, [&seen, key](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return false;
        seen.seen = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
        seen.buttons.sort();
        if (box->defaultButton() != nullptr) seen.defaultButton = box->defaultButton()->text();
        if (QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(box)) {
            seen.role = dialog->role();
            seen.name = dialog->text(QAccessible::Name);
            seen.description = dialog->text(QAccessible::Description);
        }
        QTest::keyClick(box, key);
        return true;
    });
}

void AnswerConfirmation(SeenConfirmation& seen, const QString& keys, bool cancel, QObject* parent) {
    WhenModal(parent, [&seen, keys, cancel](QWidget* modal) {
        auto* dialog = qobject_cast<ConfirmMasterDialog*>(modal);
        if (dialog == nullptr) return false;
        seen.seen = true;
        seen.title = dialog->windowTitle();
        if (auto* prompt = dialog->findChild<QLabel*>()) seen.prompt = prompt->text();
        auto* field = dialog->findChild<QLineEdit*>();
        if (field == nullptr) qFatal("the request has no field");
        if (!QTest::qWaitForWindowActive(dialog)) qFatal("the request did not become active");
        TypeInto(dialog->windowHandle(), keys);
        seen.masked = field->echoMode() == QLineEdit::Password;
        if (!dialog->isVisible()) return true;  // the keys ended it
        if (cancel) {
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
                if (button->text() == QStringLiteral("Abbrechen"))
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        } else {
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        }
        return true;
    });
}
