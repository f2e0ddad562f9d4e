#include "window/Form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/User32.h"
#include "window/Cp1252.h"
#include "window/DropDownList.h"
#include "window/KeyCodes.h"
#include "window/LabelButton.h"
#include "window/LineControl.h"
#include "window/MessageBox.h"
#include "window/Modul_Fun.h"
#include "window/PictureButton.h"
#include "window/Pictures.h"
#include "window/SymbolValidator.h"

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

const QString Form1::NotUnlockedMessage = FromUtf8(Form1Model::NotUnlockedMessage);
const QString Form1::TooLongMessage = FromUtf8(Form1Model::TooLongMessage);
const QString Form1::ListFullMessage = FromUtf8(Form1Model::ListFullMessage);
const QString Form1::DeleteQuestion = QStringLiteral("Soll der Eintrag wirklich gelöscht werden ?");
const QString Form1::ReadFailedMessage = FromUtf8(Form1Model::ReadFailedMessage);
const QString Form1::RewriteFailedMessage = FromUtf8(Form1Model::RewriteFailedMessage);

namespace {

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

// A caption or label-button: its text and where it goes. The window font is
// chosen to fit all of them before any control is made, so that no control
// lays itself out in one font and then again in another.
struct Caption {
    const char* name;
    QStringView text;
    int left, top, width, height;  // twips
};

constexpr Caption Label10{
    "Label10", u"Bitte tragen Sie zuerst ihr Hauptpasswort ein:", 120, 360, 3255, 255};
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
constexpr std::array<const Caption*, 10> Captions = {
    &Label10, &Label8, &Label2, &Label7, &Label3, &Label4, &Label6, &Label5, &Label9, &Command2};

template <class Control>
Control* Place(Control* control, const Caption& caption) {
    return Place(control, caption.name, caption.left, caption.top, caption.width, caption.height);
}

// The system's default family at 8 points (11 pixels at 96 dots per inch),
// narrowed until every caption fits its rectangle inside the window, since
// the rectangles were made for a narrow font.
QFont WindowFont(int clientWidth) {
    const QFont system = QApplication::font();
    QFont font = system;
    font.setPixelSize(11);
    auto room = [clientWidth](const Caption& c) {
        return std::max(1, std::min(c.width / 15, clientWidth - c.left / 15));
    };

    // Every font looked up and every glyph measured costs start-up time. The
    // system font is looked up anyway (a line edit lays its text out in it
    // before it takes the window's): estimate each caption's overflow from
    // the advances of its characters there, scaled to 11 pixels.
    const QFontMetrics systemMetrics(system);
    const double scale = 11.0 / std::max(1, QFontInfo(system).pixelSize());
    std::array<int, 256> advances;
    advances.fill(-1);
    auto advance = [&](QChar ch) {
        if (ch.unicode() >= advances.size()) return systemMetrics.horizontalAdvance(ch);
        int& known = advances[ch.unicode()];
        if (known < 0) known = systemMetrics.horizontalAdvance(ch);
        return known;
    };
    struct Estimate {
        double overflow;  // need for room as a multiple of the room
        const Caption* caption;
    };
    std::array<Estimate, Captions.size()> estimates;
    for (std::size_t i = 0; i < Captions.size(); ++i) {
        int need = 0;
        for (QChar ch : Captions[i]->text) need += advance(ch);
        estimates[i] = {need * scale / room(*Captions[i]), Captions[i]};
    }
    // The likeliest to overflow first.
    std::sort(estimates.begin(), estimates.end(),
              [](const Estimate& a, const Estimate& b) { return a.overflow > b.overflow; });
    // Shaped as painted: the widest overflow when every caption fits, else
    // the first overflow above 1. Shaped widths follow the estimates closely
    // in one font, so the captions left once one is well inside its room by
    // its estimate and the ratio seen so far need no shaping.
    auto overflow = [&](const QFont& tried) {
        const QFontMetrics metrics(tried);
        double worst = 0;
        double ratio = 0;  // shaped over estimated, the largest seen
        for (const Estimate& e : estimates) {
            if (ratio > 0 && e.overflow * ratio < 0.9) break;
            const int need = metrics.horizontalAdvance(e.caption->text.toString());
            const double over = double(need) / room(*e.caption);
            if (e.overflow > 0) ratio = std::max(ratio, over / e.overflow);
            worst = std::max(worst, over);
            if (worst > 1) break;
        }
        return worst;
    };

    // Shape at full width only when kerning and rounding could make it fit.
    double over = estimates.front().overflow;
    if (over <= 1.05) {
        over = overflow(font);
        if (over <= 1) return font;
    }
    // Widths shrink about in proportion to the stretch, so each measurement
    // predicts the widest stretch that fits; go there, two at a time, until
    // a stretch fits and the next wider one was seen or predicted not to.
    // The first guess is one step narrower than the estimate says: where a
    // family has a narrower face it is often wider than its stretch (DejaVu
    // Sans Condensed is about 90 % as wide for a nominal 87.5 %), and a guess
    // that fits at once saves a lookup.
    constexpr int Narrowest = 60;
    int fits = 0;      // the widest stretch seen to fit, none yet
    int misses = 100;  // the narrowest stretch seen not to fit
    int next = std::max(Narrowest, std::min(98, int(100 / over) / 2 * 2 - 2));
    while (next > fits && next < misses) {
        const int stretch = next;
        font.setStretch(stretch);
        over = overflow(font);
        if (over <= 1) {
            fits = stretch;
        } else {
            misses = stretch;
        }
        next = std::max(Narrowest, std::min(int(stretch / over) / 2 * 2, misses - 2));
    }
    font.setStretch(fits > 0 ? fits : Narrowest);
    return font;
}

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

}  // namespace

Form1::Form1(std::filesystem::path listPath, FileOps& ops, QWidget* parent)
    : QWidget(parent), m_model(std::move(listPath), ops) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(Title));
    platform::SetWindowClass(*this, WindowClass);
    setWindowIcon(AppIcon());
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(ClientWidth, ClientHeight);
    Centre();
    setFont(WindowFont(ClientWidth));
    CreateControls();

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
        auto* label = Place(new QLabel(item.text.toString(), this), item);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A label takes clicks without acting on them; they do not reach the window.
        label->installEventFilter(this);
        return label;
    };
    auto button = [this](const Caption& item) {
        return Place(new LabelButton(item.text.toString(), this), item);
    };
    auto edit = [this](const char* name, int left, int top) {
        return Place(new QLineEdit(this), name, left, top, 2535, 285);
    };

    m_captions[0] = caption(Label10);
    m_text1 = Place(new QLineEdit(this), "Text1", 3480, 360, 1935, 285);
    m_label8 = button(Label8);
    Place(new LineControl(120 / 15, 7080 / 15, 840 / 15, this), "Line1", 120, 840, 6960, 15);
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
    m_text1Palette = m_text1->palette();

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

    connect(m_combo1, &QComboBox::activated, this, &Form1::ShowEntry);
    connect(m_command2, &LabelButton::Clicked, this, &Form1::SaveEntry);
    connect(m_label9, &LabelButton::Clicked, this, &Form1::DeleteEntry);
    connect(m_label8, &LabelButton::Clicked, this, &Form1::ChangeUser);
    connect(m_command1, &QPushButton::clicked, this, [] { ExitProgram(); });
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
    if (m_model.Loading()) return;
    m_combo1->clear();
    // Repaint now and then, but take no input: a click on save or delete in
    // the middle would act on a half-loaded list.
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    const qint64 interval = m_pumpInterval.count();
    const Form1Model::Result result = m_model.Unlock([&sinceRepaint, interval] {
        if (sinceRepaint.elapsed() < interval) return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sinceRepaint.restart();
    });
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
    SetText1Unlocked(true);
}

void Form1::ShowEntry(int index) {
    if (index < 0) return;
    const EntryTables::Credentials entry = m_model.Entry(index);
    m_text6->setText(Cp1252::Decode(entry.user));
    m_text2->setText(Cp1252::Decode(entry.password));
}

void Form1::SaveEntry() {
    auto bytes = [](const QLineEdit* edit) {
        return Cp1252::Encode(edit->text()).value_or(std::string());
    };
    const Form1Model::Result result =
        m_model.SaveEntry(bytes(m_text3), bytes(m_text4), bytes(m_text5));
    if (result.NamesChanged()) {
        // Refilled even when the rewrite failed, so that a list index is
        // always a row.
        FillNameList();
        for (QLineEdit* field : {m_text3, m_text4, m_text5, m_text2, m_text6}) Empty(field);
    }
    ShowMessage(result.message);
}

void Form1::DeleteEntry() {
    if (m_model.Loading()) return;
    const int row = m_combo1->currentIndex();
    if (row < 0) return;
    if (!MessageBox::Ask(this, DeleteQuestion)) return;
    const Form1Model::Result result = m_model.DeleteEntry(row);
    if (result.NamesChanged()) {
        FillNameList();
        Empty(m_text2);
        Empty(m_text6);
    }
    ShowMessage(result.message);
}

void Form1::ChangeUser() {
    if (!m_model.ChangeUser()) return;
    m_text1->setEnabled(true);
    m_text1->setFocus(Qt::OtherFocusReason);
    Empty(m_text1);
    SetText1Unlocked(false);
    m_combo1->setCurrentIndex(-1);
    Empty(m_text2);
    Empty(m_text6);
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

void Form1::SetText1Unlocked(bool unlocked) {
    if (!unlocked) {
        m_text1->setPalette(m_text1Palette);
        return;
    }
    QPalette palette = m_text1Palette;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, ColourOf(BaseColour));
    m_text1->setPalette(palette);
}

void Form1::ShowMessage(const std::string& message) {
    if (!message.empty()) MessageBox::Critical(this, FromUtf8(message));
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
    }
}

QImage Form1::Background() const {
    QImage image(m_backgroundSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill_n(line, image.width(), m_background.pixel(0, y));
    }
    return image;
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
