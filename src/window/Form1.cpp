#include "window/Form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDialog>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRegion>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/User32.h"
#include "window/CaptionLabel.h"
#include "window/ConfirmMasterDialog.h"
#include "window/Contrast.h"
#include "window/Cp1252.h"
#include "window/DropDownList.h"
#include "window/IdleLock.h"
#include "window/KeyCodes.h"
#include "window/LabelButton.h"
#include "window/LabelButtonAccessible.h"
#include "window/LineControl.h"
#include "window/MessageBox.h"
#include "window/Modul_Fun.h"
#include "window/PasswordEvents.h"
#include "window/PictureButton.h"
#include "window/Pictures.h"
#include "window/PrimarySelectionGuard.h"
#include "window/SecretClipboard.h"
#include "window/SessionLockWatcher.h"
#include "window/Settings.h"
#include "window/SymbolValidator.h"

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

const QString Form1::DeleteQuestion = QStringLiteral("Soll der Eintrag wirklich gelöscht werden ?");
const QString Form1::NoListYetMessage = QStringLiteral(
    "Es gibt noch keine Liste. Sie wird beim ersten Speichern angelegt. Merken Sie sich Ihr "
    "Hauptpasswort genau: es wird nirgends gespeichert.");
const QString Form1::MastersDifferMessage =
    QStringLiteral("Die Hauptpasswörter stimmen nicht überein.");

namespace {

// What the program is, and what keeps the list from others: the F1 box.
const QString About = QStringLiteral(
    "Riegelkammer " RIEGELKAMMER_VERSION
    "\n"
    "Bewahrt die Zugangsdaten anderer Programme auf.\n\n"
    "Die Einträge sind nur durch eine Ersetzung von Zeichen vor einem flüchtigen Blick "
    "verborgen: Wer die Listendatei hat, kann jeden Eintrag in Sekunden lesen, auch ohne "
    "das Hauptpasswort. Der Schutz sind die Rechte der Datei (0600 in einem Ordner mit 0700: "
    "nur Ihr Benutzerkonto darf sie lesen). Eine verschlüsselte Festplatte hilft nur dagegen, "
    "dass eine mitgenommene Festplatte gelesen wird: Wer die Datei hat, liest die Einträge "
    "ohne Hauptpasswort; der Schutz sind die Rechte der Datei.\n\n"
    "Freie Software unter der MIT-Lizenz.");

const QString EntryTip = QStringLiteral(
    "Tritt ein Schreibfehler auf, löschen Sie das ganze Wort und beginnen Sie erneut.");

// Empties a field so that nothing of its text comes back: clear() is an edit
// that undo (Ctrl+Z, the context menu) reverses, setText() drops the history.
void Empty(QLineEdit* field) {
    field->setText(QString());
}

QColor ColourOf(std::uint32_t value) {
    return QColor(RedOf(value), GreenOf(value), BlueOf(value));
}

// Positions and sizes are given in twips, 15 to the pixel.
template <class Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left / 15, top / 15, width / 15, height / 15);
    return control;
}

// A caption or label-button: its text and where it goes.
struct Caption {
    const char* name;
    QStringView text;
    int left, top, width, height;  // twips
};

constexpr Caption Label10{
    "Label10", u"Bitte tragen Sie zuerst Ihr Hauptpasswort ein:", 120, 360, 3255, 255};
constexpr Caption Label8{"Label8", u"Anwender wechseln", 5520, 360, 1575, 255};
constexpr Caption Label2{"Label2", u"Programm aus der Liste wählen:", 120, 1200, 2535, 255};
constexpr Caption Label7{"Label7", u"Benutzername:", 120, 1920, 3015, 255};
constexpr Caption Label3{"Label3", u"Passwort des ausgewählten Programmes:", 120, 2640, 3015, 255};
constexpr Caption Label4{"Label4", u"Neues Programm in die Liste übertragen:", 4200, 1200, 3135,
                         255};
constexpr Caption Label6{"Label6", u"Benutzername:", 4200, 1920, 3015, 255};
constexpr Caption Label5{"Label5", u"Passwort des neuen Programmes:", 4200, 2640, 3015, 255};
constexpr Caption Label9{"Label9", u"Eintrag löschen", 360, 3360, 1575, 255};
constexpr Caption Command2{"Command2", u"Eintrag speichern", 4800, 3360, 1575, 255};

template <class Control>
Control* Place(Control* control, const Caption& caption) {
    return Place(control, caption.name, caption.left, caption.top, caption.width, caption.height);
}

// The system's default family at 8 points (11 pixels at 96 dots per inch).
QFont WindowFont() {
    QFont font = QApplication::font();
    font.setPixelSize(11);
    return font;
}

// Room for a caption: its rectangle, up to where the line ends, so that no
// caption runs into the window's edge.
int RoomOf(const Caption& caption) {
    return std::max(1, std::min(caption.width, Form1::ContentRight * 15 - caption.left) / 15);
}

// A caption's text without its colon, as a screen reader names the control it labels.
QString NameOf(const Caption& caption) {
    QString text = caption.text.toString();
    if (text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text;
}

// Qt lays out every new field's empty text once in the application's font,
// whatever the field's own: left at the desktop's size, that loaded a second
// size of the face at every start, which nothing in the window draws with.
// The window font stands in while the controls are made; message boxes and
// menus, made later, get the desktop's font as before.
class ApplicationFontWhileMade {
public:
    explicit ApplicationFontWhileMade(const QFont& font) : m_desktop(QGuiApplication::font()) {
        QGuiApplication::setFont(font);
    }
    ~ApplicationFontWhileMade() { QGuiApplication::setFont(m_desktop); }
    ApplicationFontWhileMade(const ApplicationFontWhileMade&) = delete;
    ApplicationFontWhileMade& operator=(const ApplicationFontWhileMade&) = delete;

private:
    const QFont m_desktop;
};

// Shows "*" for every character of the master password, whatever the style's own mask.
class StarMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Lives as long as the application: a widget does not own its style.
QStyle* StarMask() {
    static QPointer<QStyle> style;
    if (style.isNull()) {
        style = new StarMaskStyle;
        style->setParent(qApp);
    }
    return style;
}

// Lets the window repaint while a load runs or a save waits for another
// one, but take no input: a click on save or delete in the middle would act
// on a half-done list. It repaints once early on (the emptied list shows that
// something is under way), then every 40 ms. The pump may run at every line
// of a long list, so the clock is read at every 16th call only; a save that
// waits shows the wait cursor until it is done.
class Busy {
public:
    Busy() { m_sinceRepaint.start(); }
    ~Busy() {
        if (m_cursor) QApplication::restoreOverrideCursor();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

    // A load that is over within one interval gets no repaint of its own
    // (the window paints once it is done); a longer one, one per interval.
    ListFile::Pump Loading() {
        return [this] {
            if (++m_calls % 16 == 0 && m_sinceRepaint.elapsed() >= Interval) Repaint();
        };
    }
    ListFile::Pump Waiting() {
        return [this] {
            if (!m_cursor) {
                m_cursor = true;
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }
            Repaint();
        };
    }

private:
    void Repaint() {
        if (m_repainted && m_sinceRepaint.elapsed() < Interval) return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_sinceRepaint.restart();
        m_repainted = true;
    }

    static constexpr qint64 Interval = 40;  // ms
    QElapsedTimer m_sinceRepaint;
    bool m_repainted = false;
    unsigned m_calls = 0;
    bool m_cursor = false;
};

}  // namespace

Form1::Form1(std::filesystem::path listPath, QWidget* parent)
    : Form1(std::move(listPath), FileOps::System(), parent) {}

Form1::Form1(std::filesystem::path listPath, FileOps& ops, QWidget* parent)
    : QWidget(parent), m_model(std::move(listPath), ops) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(Title));
    platform::SetWindowClass(*this, WindowClass);
    setWindowIcon(AppIcon());
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(ClientWidth, ClientHeight);
    Centre();
    setFont(WindowFont());
    LabelButtonAccessible::InstallFactory();
    PasswordEvents::Install();
    {
        const ApplicationFontWhileMade windowFont(font());
        CreateControls();
    }

    // Start-up: paint the background, fit the drop-down; Locked.
    m_backgroundSize = size();
    m_background = QImage(1, height(), QImage::Format_RGB32);
    m_background.fill(ColourOf(BaseColour));
    GradientFill(*this, m_background, GradientColour1, GradientColour2, 1);
    FitDropWidth(*m_combo1);
    m_text1->setFocus(Qt::OtherFocusReason);
}

Form1::~Form1() = default;

void Form1::CreateControls() {
    auto caption = [this](const Caption& item) {
        auto* label = Place(new CaptionLabel(item.text.toString(), this), item);
        label->FitTo(RoomOf(item));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A label takes clicks without acting on them; they do not reach the window.
        label->installEventFilter(this);
        return label;
    };
    auto button = [this](const Caption& item) {
        auto* label = Place(new LabelButton(item.text.toString(), this), item);
        label->FitTo(RoomOf(item));
        return label;
    };
    auto edit = [this](const char* name, int left, int top) {
        return Place(new QLineEdit(this), name, left, top, 2535, 285);
    };

    m_captions[0] = caption(Label10);
    m_text1 = Place(new QLineEdit(this), "Text1", 3480, 360, 1935, 285);
    m_label8 = button(Label8);
    m_line1 =
        Place(new LineControl(120 / 15, ContentRight, 840 / 15, this), "Line1", 120, 840, 6960, 15);
    m_captions[1] = caption(Label2);
    m_combo1 = Place(new DropDownList(this), "Combo1", 120, 1440, 2535, 315);
    m_captions[2] = caption(Label7);
    m_text6 = edit("Text6", 120, 2160);
    m_captions[3] = caption(Label3);
    m_text2 = edit("Text2", 120, 2880);
    m_captions[4] = caption(Label4);
    m_text3 = edit("Text3", 4200, 1440);
    m_captions[5] = caption(Label6);
    m_text4 = edit("Text4", 4200, 2160);
    m_captions[6] = caption(Label5);
    m_text5 = edit("Text5", 4200, 2880);
    m_label9 = button(Label9);
    m_command2 = button(Command2);
    m_command1 = Place(new PictureButton(ExitPicture(), this), "Command1", 5640, 3840, 1335, 495);

    m_text1->setEchoMode(QLineEdit::Password);
    m_text1->setStyle(StarMask());
    m_text1->setAttribute(Qt::WA_InputMethodEnabled, false);

    // Display only, for the whole run: never focused, never selected.
    m_text6->setEnabled(false);
    m_text2->setEnabled(false);

    m_edits = {EditControl{m_text1, EditField::Text1, -1},
               EditControl{m_text3, EditField::Text3, 0}, EditControl{m_text4, EditField::Text4, 1},
               EditControl{m_text5, EditField::Text5, 2}};
    for (const EditControl& control : m_edits) {
        control.edit->installEventFilter(this);
        if (control.column < 0) continue;
        control.edit->setEnabled(false);
        control.edit->setToolTip(EntryTip);
        control.edit->setMaxLength(FieldBuffer::Slots);
        auto* validator = new SymbolValidator(control.edit);
        connect(validator, &SymbolValidator::Refused, this,
                [this] { MessageBox::Critical(this, FromUtf8(SpecialMessage)); });
        control.edit->setValidator(validator);
        // The buffer follows every change of the text, with a key or without.
        connect(control.edit, &QLineEdit::textChanged, this,
                [this, &control] { RefreshBuffer(control); });
    }

    setTabOrder(m_text1, m_text3);
    setTabOrder(m_text3, m_text4);
    setTabOrder(m_text4, m_text5);
    setTabOrder(m_text5, m_combo1);
    setTabOrder(m_combo1, m_text6);
    setTabOrder(m_text6, m_text2);
    setTabOrder(m_text2, m_command1);

    NameControls();
    ApplyPalettes();
    m_command2->SetShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    m_label9->SetShortcut(QKeySequence(Qt::ALT | Qt::Key_L));
    m_label8->SetShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    // F1 from anywhere in the window; the key reaches no field.
    new QShortcut(QKeySequence(Qt::Key_F1), this, this, &Form1::ShowAbout, Qt::WindowShortcut);

    connect(m_combo1, &QComboBox::activated, this, &Form1::ShowEntry);
    connect(m_command2, &LabelButton::Clicked, this, &Form1::SaveEntry);
    connect(m_label9, &LabelButton::Clicked, this, &Form1::DeleteEntry);
    connect(m_label8, &LabelButton::Clicked, this, &Form1::ChangeUser);
    connect(m_command1, &QPushButton::clicked, this, &Form1::Exit);
}

void Form1::NameControls() {
    // Each field is named by the caption above it, and that caption labels it.
    const std::array<std::pair<QWidget*, const Caption*>, 7> labelled = {{{m_text1, &Label10},
                                                                          {m_combo1, &Label2},
                                                                          {m_text6, &Label7},
                                                                          {m_text2, &Label3},
                                                                          {m_text3, &Label4},
                                                                          {m_text4, &Label6},
                                                                          {m_text5, &Label5}}};
    for (std::size_t i = 0; i < labelled.size(); ++i) {
        m_captions[i]->setBuddy(labelled[i].first);
        labelled[i].first->setAccessibleName(NameOf(*labelled[i].second));
    }
    m_text1->setAccessibleName(QStringLiteral("Hauptpasswort"));
    // Their captions would name them as the new entry's fields are named.
    m_text6->setAccessibleName(QStringLiteral("Benutzername des gewählten Eintrags"));
    m_text2->setAccessibleName(QStringLiteral("Passwort des gewählten Eintrags"));
    m_command1->setAccessibleName(QStringLiteral("beenden"));
}

void Form1::ApplyPalettes() {
    // The captions and the line sit on the fixed gradient, whatever the
    // desktop's colours: they keep the light theme's black.
    for (QWidget* onGradient :
         std::initializer_list<QWidget*>{m_captions[0], m_captions[1], m_captions[2], m_captions[3],
                                         m_captions[4], m_captions[5], m_captions[6], m_line1}) {
        QPalette palette = onGradient->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::WindowText, Qt::black);
        onGradient->setPalette(palette);
    }
    // The fields follow the desktop, with text that reads on their base;
    // each palette is worked out once for all the fields that share it.
    const QPalette desktop = palette();
    const QPalette fieldPalette = ReadableFieldPalette(desktop);
    for (QWidget* field : std::initializer_list<QWidget*>{m_text3, m_text4, m_text5, m_combo1})
        field->setPalette(fieldPalette);
    const QPalette displayPalette = ReadableFieldPalette(desktop, true);
    for (QWidget* display : {m_text6, m_text2}) display->setPalette(displayPalette);
    ApplyText1Palette();
}

void Form1::ApplyText1Palette() {
    QPalette text1 = palette();
    if (IsUnlocked()) {
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            text1.setColor(group, QPalette::Base, ColourOf(BaseColour));
    }
    m_text1->setPalette(ReadableFieldPalette(text1));
}

void Form1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_command1 != nullptr) ApplyPalettes();
}

const Form1::EditControl* Form1::EditControlOf(const QObject* object) const {
    for (const EditControl& control : m_edits) {
        if (control.edit == object) return &control;
    }
    return nullptr;
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (const EditControl* control = EditControlOf(watched)) {
        switch (event->type()) {
            case QEvent::KeyPress:
                return OnKeyPress(*control, static_cast<const QKeyEvent&>(*event));
            case QEvent::KeyRelease:
                if (control->column >= 0) RefreshBuffer(*control);
                break;
            case QEvent::FocusOut:
                if (control->field == EditField::Text1)
                    OnText1FocusOut(static_cast<const QFocusEvent&>(*event));
                break;
            default:
                break;
        }
        return false;
    }
    const bool caption =
        std::find(m_captions.begin(), m_captions.end(), watched) != m_captions.end();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return caption;
        default:
            return false;
    }
}

bool Form1::OnKeyPress(const EditControl& control, const QKeyEvent& event) {
    const KeyCode key = KeyCodeOf(event);
    if (key.kind == KeyCode::Kind::None) return false;
    if (key.kind == KeyCode::Kind::Command) return true;  // a shortcut's key, or none
    const std::optional<int> code =
        key.kind == KeyCode::Kind::Code ? std::optional<int>(key.code) : std::nullopt;
    const Form1Model::KeyResult result =
        m_model.KeyPress(control.field, code, !control.edit->text().isEmpty());
    if (!result.message.empty()) MessageBox::Critical(this, FromUtf8(result.message));
    if (result.nextField) {
        // Handled after this key press, exactly as a Tab typed then.
        QCoreApplication::postEvent(control.edit,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    }
    return result.suppress;
}

void Form1::OnText1FocusOut(const QFocusEvent& event) {
    // A message box, a menu or another application: the focus comes back.
    if (event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason)
        return;
    const QWidget* next = QApplication::focusWidget();
    if (next == nullptr || next == m_text1 || next->window() != this) return;
    Unlock();
}

void Form1::RefreshBuffer(const EditControl& control) {
    // The validator keeps every character of these fields in the alphabet.
    m_model.NewEntryTextChanged(control.column,
                                Cp1252::Encode(control.edit->text()).value_or(std::string()));
}

void Form1::Unlock() {
    if (m_model.Busy()) return;
    // Before there is anything to protect, however early the unlock.
    SetUpSafety();
    m_combo1->clear();
    Busy busy;
    const Form1Model::Result result = m_model.Unlock(busy.Loading());
    if (result.outcome != Form1Model::Result::Outcome::Done) {
        // Stay Locked: leaving Text1 again tries again.
        ShowMessage(result.message);
        return;
    }
    FillNameList();
    m_text3->setEnabled(true);
    m_text4->setEnabled(true);
    m_text5->setEnabled(true);
    m_text1->setEnabled(false);
    ApplyText1Palette();
    Tell(result);
    if (m_model.ListMissing() && !m_toldNoList) {
        m_toldNoList = true;
        MessageBox::Inform(this, NoListYetMessage);
    }
    // Once there is something to hide; not at start-up, which it would slow.
    if (m_sessionLock == nullptr)
        QMetaObject::invokeMethod(this, &Form1::WatchSessionLock, Qt::QueuedConnection);
}

void Form1::ShowEntry(int index) {
    if (index < 0) return;
    const EntryTables::Credentials entry = m_model.Entry(index);
    m_text6->setText(Cp1252::Decode(entry.user));
    m_text2->setText(Cp1252::Decode(entry.password));
}

void Form1::SaveEntry() {
    if (m_model.Busy()) return;
    if (!ConfirmFirstSave()) return;
    auto bytes = [](const QLineEdit* edit) {
        return Cp1252::Encode(edit->text()).value_or(std::string());
    };
    Busy busy;
    const Form1Model::Result result =
        m_model.SaveEntry(bytes(m_text3), bytes(m_text4), bytes(m_text5), busy.Waiting());
    if (result.NamesChanged()) {
        // Refilled even when the rewrite failed, so that a list index is
        // always a row.
        FillNameList();
        Empty(m_text2);
        Empty(m_text6);
    }
    // The typed entry stays where it was not taken (a full list, a list
    // that could not be read again).
    if (result.outcome == Form1Model::Result::Outcome::Done ||
        result.outcome == Form1Model::Result::Outcome::NotWritten) {
        for (QLineEdit* field : {m_text3, m_text4, m_text5}) Empty(field);
    }
    Tell(result);
    // Ready for the next entry; a master password being typed keeps the keyboard.
    if ((result.outcome == Form1Model::Result::Outcome::Done ||
         result.outcome == Form1Model::Result::Outcome::NotWritten) &&
        IsUnlocked())
        m_text3->setFocus(Qt::OtherFocusReason);
}

void Form1::DeleteEntry() {
    if (m_model.Busy()) return;
    const int row = m_combo1->currentIndex();
    if (row < 0) return;
    if (!MessageBox::Ask(this, DeleteQuestion)) return;
    Busy busy;
    const Form1Model::Result result = m_model.DeleteEntry(row, busy.Waiting());
    if (result.NamesChanged()) {
        FillNameList();
        Empty(m_text2);
        Empty(m_text6);
    }
    Tell(result);
}

void Form1::ChangeUser() {
    Form1Model::Result result;
    {
        Busy busy;
        result = m_model.ChangeUser(busy.Waiting());
    }
    if (result.outcome == Form1Model::Result::Outcome::Ignored) return;
    if (result.reloaded) FillNameList();
    m_text1->setEnabled(true);
    m_text1->setFocus(Qt::OtherFocusReason);
    Empty(m_text1);
    ApplyText1Palette();
    m_combo1->setCurrentIndex(-1);
    Empty(m_text2);
    Empty(m_text6);
    Tell(result);
}

void Form1::ShowAbout() {
    MessageBox::Inform(this, About);
}

void Form1::Exit() {
    if (MayLeave()) ExitProgram();
}

// With nothing unwritten the program ends at once. Otherwise it writes once
// more, and asks before a change that is still not in the file is given up.
bool Form1::MayLeave() {
    if (m_leaving) return true;
    if (m_model.Busy()) return false;
    if (m_model.Unwritten()) {
        bool written = false;
        {
            Busy busy;
            written = m_model.WriteUnwritten(busy.Waiting());
        }
        if (!written &&
            !MessageBox::Ask(this, FromUtf8(m_model.LeaveQuestionText()), MessageBox::Default::No))
            return false;
    }
    m_leaving = true;
    return true;
}

void Form1::closeEvent(QCloseEvent* event) {
    if (!MayLeave()) event->ignore();
}

void Form1::FillNameList() {
    QStringList names;
    const std::vector<std::string_view> rows = m_model.Names();
    names.reserve(static_cast<qsizetype>(rows.size()));
    for (std::string_view name : rows) names.append(Cp1252::Decode(name));
    m_combo1->clear();
    m_combo1->addItems(names);
    m_combo1->setCurrentIndex(-1);
}

void Form1::ShowMessage(const std::string& message) {
    if (!message.empty()) MessageBox::Critical(this, FromUtf8(message));
}

// Failures with the critical icon; what went through, with a catch or with
// news, with the warning or the information icon.
void Form1::Tell(const Form1Model::Result& result) {
    ShowMessage(result.message);
    if (!result.warning.empty()) MessageBox::Warn(this, FromUtf8(result.warning));
    if (!result.note.empty()) MessageBox::Inform(this, FromUtf8(result.note));
}

void Form1::Centre() {
    const QScreen* screen = this->screen();
    if (screen == nullptr) return;
    // The frame is known once the window has one; until then the client area is centred.
    const QRect frame = frameGeometry();
    move(screen->geometry().center() - QPoint((frame.width() - 1) / 2, (frame.height() - 1) / 2));
}

void Form1::showEvent(QShowEvent*) {
    if (!m_shown) {
        m_shown = true;
        Centre();
    }
}

void Form1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Every run of rows of one colour in one fill.
    const int rows = m_background.height();
    for (int top = 0, y = 1; y <= rows; ++y) {
        if (y < rows && m_background.pixel(0, y) == m_background.pixel(0, top)) continue;
        painter.fillRect(0, top, m_backgroundSize.width(), y - top,
                         QColor(m_background.pixel(0, top)));
        top = y;
    }
    // Beyond the background, after the window has grown, the base colour shows.
    for (const QRect& beyond : QRegion(rect()).subtracted(QRect(QPoint(), m_backgroundSize)))
        painter.fillRect(beyond, ColourOf(BaseColour));
    if (!m_painted) {
        m_painted = true;
        emit FirstPainted();
        // Nothing of it shows before the list is unlocked: after the paint.
        QMetaObject::invokeMethod(this, &Form1::SetUpSafety, Qt::QueuedConnection);
    }
}

void Form1::mousePressEvent(QMouseEvent* event) {
    m_backgroundPressed = event->button() == Qt::LeftButton;
}

void Form1::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_backgroundPressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_backgroundPressed = false;
    if (click) m_combo1->setFocus(Qt::MouseFocusReason);
}

void Form1::SetUpSafety() {
    if (m_clipboard != nullptr) return;
    const Settings settings = Settings::Load();
    m_clipboard = new SecretClipboard(
        settings.clipboardClear,
        [this](SecretClipboard::Part part) -> std::optional<QString> {
            const int row = m_combo1->currentIndex();
            if (!IsUnlocked() || row < 0) return std::nullopt;
            const EntryTables::Credentials entry = m_model.Entry(row);
            return Cp1252::Decode(part == SecretClipboard::Part::Password ? entry.password
                                                                          : entry.user);
        },
        this);
    // Not in Text1, where every key is summed into the master key.
    m_clipboard->ListenTo({m_text3, m_text4, m_text5, m_combo1, m_command1});
    m_combo1->setToolTip(m_clipboard->KeysTip());

    // Text1 shows stars, which a line edit never copies anywhere.
    auto* guard = new PrimarySelectionGuard(this);
    guard->Guard(m_text5);
    guard->Guard(m_text2);

    connect(new IdleLock(settings.idleLock, this), &IdleLock::Idle, this, &Form1::LockAway);
}

void Form1::LockAway() {
    m_clipboard->ClearIfOurs();
    if (!IsUnlocked()) return;
    // A question or message left open is closed first ("Nein"), so that
    // nobody else answers it. The change of user waits until their event
    // loops have ended: a box that closes gives the focus back to the
    // control it came from, which would leave the master field without an
    // unlock and the last user's list in reach.
    int closed = 0;
    while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->reject();
        ++closed;
    }
    ChangeUserOnLevel(QThread::currentThread()->loopLevel() - closed);
}

void Form1::ChangeUserOnLevel(int loopLevel) {
    if (QThread::currentThread()->loopLevel() > loopLevel) {
        QTimer::singleShot(0, this, [this, loopLevel] { ChangeUserOnLevel(loopLevel); });
        return;
    }
    if (IsUnlocked()) ChangeUser();
}

void Form1::WatchSessionLock() {
    if (m_sessionLock != nullptr) return;
    m_sessionLock =
        new SessionLockWatcher(QDBusConnection::sessionBus(), QDBusConnection::systemBus(), this);
    connect(m_sessionLock, &SessionLockWatcher::Locked, this, &Form1::LockAway);
}

// A new list gets the key typed at the unlock, and a typing error there would
// become the key of every entry saved. A save that the model refuses anyway
// (no program name, a load running) asks nothing.
bool Form1::ConfirmFirstSave() {
    if (!m_model.ListMissing() || m_model.Busy() || m_text3->text().isEmpty()) return true;
    const std::optional<int> again = ConfirmMasterDialog::Ask(this);
    if (!again) return false;  // cancelled: nothing written, the entry stays
    if (*again == m_model.MasterKeyValue()) return true;
    MessageBox::Critical(this, MastersDifferMessage);
    return false;
}
