// What the window paints can be read: every caption and every field's text
// against its own background, measured in the painted pixels, with the
// default palette and with a dark one; captions at their normal width
// wherever they fit; and a focus frame on the name list that can be seen.

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <array>

#include "FormDriver.h"
#include "window/CaptionLabel.h"
#include "window/Contrast.h"
#include "window/MessageBox.h"

namespace {

// A dark desktop as many themes make it: light text, dark bases, and a
// disabled text that does not read on the dark base (3.6:1).
QPalette DarkPalette() {
    QPalette dark;
    auto all = [&dark](QPalette::ColorRole role, QColor colour) {
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            dark.setColor(group, role, colour);
    };
    all(QPalette::Window, QColor(0x35, 0x35, 0x35));
    all(QPalette::WindowText, Qt::white);
    all(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    all(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    all(QPalette::Text, Qt::white);
    all(QPalette::Button, QColor(0x35, 0x35, 0x35));
    all(QPalette::ButtonText, Qt::white);
    all(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    all(QPalette::HighlightedText, Qt::white);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(0x7f, 0x7f, 0x7f));
    return dark;
}

enum class Theme { Default, Dark, DarkAfterStart };

// The most frequent colour of an area: the background a text sits on.
QRgb CommonColour(const QImage& image, QRect area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    return common;
}

// The contrast of the text painted in an area against the background:
// the pixel farthest from the background is the text's own colour (the
// cores of its stems), the rest is smoothing.
template <class Background>
double TextContrast(const QImage& image, QRect area, Background background) {
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, ContrastRatio(QColor(image.pixel(x, y)), background(y)));
    return best;
}

// A field's text against the field's own base, inside its frame.
double FieldContrast(QWidget* field) {
    const QImage image = field->grab().toImage();
    const QRect inside = image.rect().adjusted(3, 3, -3, -3);
    const QColor base(CommonColour(image, inside));
    return TextContrast(image, inside, [base](int) { return base; });
}

// Columns from the first to the last that differ from the background.
int InkWidth(const QImage& image, QRect area, QRgb (*background)(const QImage&, int y)) {
    int first = -1;
    int last = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (ContrastRatio(QColor(image.pixel(x, y)), QColor(background(image, y))) < 1.5)
                continue;
            if (first < 0) first = x;
            last = x;
            break;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

}  // namespace

class LegibilityTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        MessageBox::SetScripted(true);
        MessageBox::ClearHistory();
    }
    void cleanup() { QApplication::setPalette(m_original); }

    void contrast_data() {
        QTest::addColumn<Theme>("theme");
        QTest::newRow("default palette") << Theme::Default;
        QTest::newRow("dark palette") << Theme::Dark;
        QTest::newRow("dark palette set while running") << Theme::DarkAfterStart;
    }

    void contrast() {
        QFETCH(Theme, theme);
        if (theme == Theme::Dark) QApplication::setPalette(DarkPalette());
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        if (theme == Theme::DarkAfterStart) QApplication::setPalette(DarkPalette());
        auto readable = [](QWidget* field, const char* state) {
            const double contrast = FieldContrast(field);
            QVERIFY2(contrast >= ReadableContrast,
                     qPrintable(QStringLiteral("%1 %2: %3:1")
                                    .arg(field->objectName(), QLatin1String(state))
                                    .arg(contrast)));
        };

        // Locked: the master password's stars on the window colour.
        d.Type(QStringLiteral("abc"));
        readable(d.Text(1), "locked");
        // The captions on the gradient, and the label-buttons' white beside them.
        d.form().repaint();
        const QImage window = d.form().grab().toImage();
        const QImage& gradient = window;  // its left edge: no control lies there
        for (QLabel* label : d.form().findChildren<QLabel*>()) {
            if (qobject_cast<LabelButton*>(label) != nullptr) continue;  // white, as it must be
            const QRect area = label->geometry().intersected(window.rect());
            const double contrast = TextContrast(
                window, area, [&gradient](int y) { return QColor(gradient.pixel(0, y)); });
            QVERIFY2(contrast >= ReadableContrast,
                     qPrintable(QStringLiteral("%1: %2:1").arg(label->text()).arg(contrast)));
        }
        // The line, on the gradient too.
        QWidget* line = d.form().findChild<QWidget*>(QStringLiteral("Line1"));
        const QColor lineColour(window.pixel(line->geometry().center()));
        QVERIFY(ContrastRatio(lineColour, QColor(gradient.pixel(0, line->y()))) >=
                ReadableContrast);

        // Unlocked, an entry chosen, a new one typed: every field holds text.
        d.Key(Qt::Key_Return);
        QTRY_VERIFY(d.form().IsUnlocked());
        d.Key(Qt::Key_Down);
        QCOMPARE(d.Text(6)->text(), QStringLiteral("anna.berg"));
        QVERIFY(!d.Text(6)->isEnabled());
        QVERIFY(!d.Text(2)->isEnabled());
        d.Click(d.Text(3));
        d.Type(QStringLiteral("Neu"));
        d.Click(d.Text(4));
        d.Type(QStringLiteral("nutzer"));
        d.Click(d.Text(5));
        d.Type(QStringLiteral("geheim"));
        for (int n : {1, 2, 3, 4, 5, 6}) {
            QVERIFY(!d.Text(n)->text().isEmpty());
            readable(d.Text(n), "unlocked");
        }
        readable(d.Combo1(), "unlocked");
        // The display fields stay display only.
        QTest::mouseDClick(d.Text(6), Qt::LeftButton, {}, QPoint(10, 9));
        QVERIFY(QApplication::focusWidget() != d.Text(6));
        QVERIFY(!d.Text(6)->hasSelectedText());
    }

    // The master field takes the window's base colour while the list is
    // open, also when the desktop's colours change meanwhile, and the
    // desktop's base again for the next user's password.
    void masterFieldBase_data() {
        QTest::addColumn<Theme>("theme");
        QTest::newRow("default palette") << Theme::Default;
        QTest::newRow("dark palette set while unlocked") << Theme::DarkAfterStart;
    }

    void masterFieldBase() {
        QFETCH(Theme, theme);
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QLineEdit* text1 = d.Text(1);
        const QColor grey = QColor::fromRgb(Form1::BaseColour);
        constexpr std::array<QPalette::ColorGroup, 3> groups = {
            QPalette::Active, QPalette::Inactive, QPalette::Disabled};
        // Where Text1's base differs from expected(group): empty when nowhere.
        auto mismatch = [text1, &groups](auto expected) {
            QStringList wrong;
            for (auto group : groups) {
                const QColor base = text1->palette().color(group, QPalette::Base);
                if (base != expected(group))
                    wrong << QStringLiteral("group %1: %2, not %3")
                                 .arg(int(group))
                                 .arg(base.name(), expected(group).name());
            }
            return wrong.join(QStringLiteral("; "));
        };
        auto desktop = [](QPalette::ColorGroup group) {
            return QApplication::palette().color(group, QPalette::Base);
        };
        auto window = [grey](QPalette::ColorGroup) { return grey; };

        QCOMPARE(mismatch(desktop), QString());
        QVERIFY(desktop(QPalette::Active) != grey);
        QVERIFY(d.Unlock());
        QCOMPARE(mismatch(window), QString());
        if (theme == Theme::DarkAfterStart) {
            QApplication::setPalette(DarkPalette());
            // The change reaches the window as a posted event.
            QTRY_COMPARE(d.form().palette().color(QPalette::Base), desktop(QPalette::Active));
            QCOMPARE(mismatch(window), QString());
        }
        d.Click(d.Button("Label8"));
        QVERIFY(!d.form().IsUnlocked());
        QCOMPARE(mismatch(desktop), QString());
        // The stars still read on it.
        d.Type(QStringLiteral("abc"));
        QVERIFY(FieldContrast(text1) >= ReadableContrast);
    }

    // "Benutzername:" and every caption that fits keep the normal width;
    // the others are narrowed just enough to fill their room.
    void captionsAtNaturalWidth() {
        ListDir dir;
        FormDriver d(dir.Path());
        Form1& form = d.form();
        const QFont normal = form.font();
        form.repaint();
        const QImage window = form.grab().toImage();
        static QImage gradient;
        gradient = window;  // its left edge: no control lies there
        auto background = [](const QImage&, int y) { return gradient.pixel(0, y); };

        bool someFit = false;
        bool someNarrowed = false;
        for (CaptionLabel* label : form.findChildren<CaptionLabel*>()) {
            const QString text = label->text();
            QCOMPARE(label->font(), normal);
            const int room = std::min(label->width(), Form1::ContentRight - label->x());
            const qreal need = QFontMetricsF(normal).horizontalAdvance(text);
            // The text alone, in the window font at its normal width.
            QImage alone(label->size() * 2, QImage::Format_RGB32);
            alone.fill(Qt::white);
            {
                QPainter painter(&alone);
                painter.setFont(normal);
                painter.setPen(Qt::black);
                painter.drawText(alone.rect(), Qt::AlignLeft | Qt::AlignTop, text);
            }
            const int normalInk = InkWidth(
                alone, alone.rect(), [](const QImage&, int) { return QColor(Qt::white).rgb(); });
            const int drawn =
                InkWidth(window, label->geometry().intersected(window.rect()), background);
            const QString what = QStringLiteral("%1: %2 px drawn, %3 px at normal width, room %4")
                                     .arg(text)
                                     .arg(drawn)
                                     .arg(normalInk)
                                     .arg(room);
            if (need <= room) {
                someFit = true;
                QCOMPARE(label->Narrowing(), 1.0);
                QVERIFY2(std::abs(drawn - normalInk) <= 1, qPrintable(what));
            } else {
                someNarrowed = true;
                QVERIFY2(std::abs(need * label->Narrowing() - room) < 0.01, qPrintable(what));
                QVERIFY2(drawn <= room, qPrintable(what));
                QVERIFY2(drawn >= normalInk * label->Narrowing() - 2, qPrintable(what));
            }
        }
        QVERIFY(someFit);
        QVERIFY(someNarrowed);  // the window font is wider than the rectangles were made for
        auto* label7 = form.findChild<CaptionLabel*>(QStringLiteral("Label7"));
        QCOMPARE(label7->Narrowing(), 1.0);
    }

    // The name list with the focus shows a frame all round, inside the box:
    // its pixels differ by 3:1 from what they show without the focus and
    // from the face beside them. Nothing else in the window changes.
    void focusFrameOnTheNameList_data() {
        QTest::addColumn<Theme>("theme");
        QTest::newRow("default palette") << Theme::Default;
        QTest::newRow("dark palette") << Theme::Dark;
    }

    void focusFrameOnTheNameList() {
        QFETCH(Theme, theme);
        if (theme == Theme::Dark) QApplication::setPalette(DarkPalette());
        ListDir dir;
        dir.Write(FixtureList());
        FormDriver d(dir.Path());
        QVERIFY(d.Unlock());
        d.Key(Qt::Key_Down);  // an entry chosen: its name in the box
        QWidget* list = d.Combo1();
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->geometry(), QRect(120 / 15, 1440 / 15, 2535 / 15, 315 / 15));
        d.form().repaint();
        const QImage focused = d.form().grab().toImage();
        d.Click(d.Text(3));
        QCOMPARE(QApplication::focusWidget(), d.Text(3));
        d.form().repaint();
        const QImage unfocused = d.form().grab().toImage();

        const QRect box = list->geometry();
        int moved = 0;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x) {
                const QPoint at(x, y);
                if (box.contains(at) || d.Text(3)->geometry().contains(at)) continue;
                if (focused.pixel(at) != unfocused.pixel(at)) ++moved;
            }
        QCOMPARE(moved, 0);

        const QColor face(CommonColour(focused, box.adjusted(5, 5, -5, -5)));
        constexpr double Seen = 3.0;
        auto stands = [&](int x, int y) {
            const QColor pixel(focused.pixel(box.left() + x, box.top() + y));
            return ContrastRatio(pixel, QColor(unfocused.pixel(box.left() + x, box.top() + y))) >=
                       Seen &&
                   ContrastRatio(pixel, face) >= Seen;
        };
        constexpr int Band = 4;  // how far in from the edge the frame is looked for
        QStringList gaps;
        for (int x = Band; x < box.width() - Band; ++x) {
            bool top = false;
            bool bottom = false;
            for (int y = 0; y < Band; ++y) {
                top = top || stands(x, y);
                bottom = bottom || stands(x, box.height() - 1 - y);
            }
            if (!top || !bottom) gaps << QStringLiteral("column %1").arg(x);
        }
        for (int y = Band; y < box.height() - Band; ++y) {
            bool left = false;
            bool right = false;
            for (int x = 0; x < Band; ++x) {
                left = left || stands(x, y);
                right = right || stands(box.width() - 1 - x, y);
            }
            if (!left || !right) gaps << QStringLiteral("row %1").arg(y);
        }
        QVERIFY2(gaps.isEmpty(), qPrintable(gaps.join(QStringLiteral(", "))));
    }

    void contrastRatio_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same colour")
            << QColor(0x12, 0x34, 0x56) << QColor(0x12, 0x34, 0x56) << 1.0;
        QTest::newRow("#777 on white, just short")
            << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("Fusion's disabled grey on its window")
            << QColor(0xbe, 0xbe, 0xbe) << QColor(0xef, 0xef, 0xef) << 1.62;
        QTest::newRow("black on the gradient's top")
            << QColor(Qt::black) << QColor(0, 111, 255) << 4.72;
    }

    void contrastRatio() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY(std::abs(ContrastRatio(a, b) - ratio) < 0.01);
        QVERIFY(std::abs(ContrastRatio(b, a) - ratio) < 0.01);
        // And the colour chosen to read on b.
        const QColor chosen = ReadableOn(b, a);
        QVERIFY(ContrastRatio(chosen, b) >= ReadableContrast || ratio < 1.01);
        if (ratio >= ReadableContrast) QCOMPARE(chosen, a);
    }

private:
    const QPalette m_original = QApplication::palette();
};

QTEST_MAIN(LegibilityTest)
#include "LegibilityTest.moc"
