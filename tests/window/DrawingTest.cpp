// The painted background against the band arithmetic, the drop-down width,
// the pictures drawn in code and the graphics stand-ins beneath them.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QSet>
#include <QTest>

#include "FormDriver.h"
#include "model/DrawingPlan.h"
#include "platform/Gdi32.h"
#include "platform/User32.h"
#include "window/Modul_Fun.h"
#include "window/Pictures.h"

namespace {

// The colour the planned fills leave at (x, y): later fills paint over
// earlier ones.
QRgb Planned(const std::vector<GradientBand>& plan, int x, int y) {
    // Starts from the grey 0xC0 base, so a point that no band covers reads as base, the same grey
    // the resized window must show outside the painted area.
    QRgb colour = qRgb(0xC0, 0xC0, 0xC0);
    for (const GradientBand& band : plan) {
        // Bands are half-open, taking left and top but not right and bottom, and an empty band is
        // skipped even where its bounds would hold the point; of several matching bands the last
        // in plan order wins.
        if (!band.Empty() && x >= band.left && x < band.right && y >= band.top && y < band.bottom)
            colour = qRgb(RedOf(band.colour), GreenOf(band.colour), BlueOf(band.colour));
    }
    return colour;
}

// A colour as a grab in that pixel format holds it: a 16-bit screen keeps
// five or six bits per channel.
QRgb AsShown(QRgb colour, QImage::Format format) {
    // A planned colour goes through the same loss of bits as the grab by filling a one-pixel image
    // of that format and reading it back, so the comparisons stay exact on any screen depth.
    QImage pixel(1, 1, format);
    pixel.fill(QColor::fromRgb(colour));
    return pixel.pixel(0, 0);
}

// Taken fresh from the depth of the screen the widget is on, so it can be checked against the
// cached figure.
int ScreenSteps(const QWidget& widget) {
    return StepsForDepth(widget.screen()->depth()).steps;
}

}  // namespace

class DrawingTest : public QObject {
    Q_OBJECT

private slots:
    void backgroundMatchesTheBands() {
        ListDir dir;
        FormDriver d(dir.Path());
        Form1& form = d.form();
        // The depth of the screen the window is on, recorded once.
        QCOMPARE(CachedColorDepth().depth, StepsForDepth(form.screen()->depth()).depth);
        QCOMPARE(CachedColorDepth().steps, ScreenSteps(form));
        // The plan for the window's own 477 by 293 size and its two gradient colours; every
        // expected pixel below is read from it.
        const auto plan = PlanGradientFill(477, 293, Form1::GradientColour1, Form1::GradientColour2,
                                           1, ScreenSteps(form));

        // What the window shows, in columns and in rows that no control covers.
        const QImage shown = form.grab().toImage();
        QCOMPARE(shown.size(), QSize(477, 293));
        const QImage::Format format = shown.format();
        for (int y = 0; y < 293; ++y) {
            // Unlike the rows below, these columns near both edges are compared without asking
            // childAt, so a control placed over any of them would fail the test.
            for (int x : {0, 7, 474, 476})
                QCOMPARE(shown.pixel(x, y), AsShown(Planned(plan, x, y), format));
        }
        for (int y : {0, 5, 62, 120, 250, 292}) {
            for (int x = 0; x < 477; ++x) {
                // A pixel under a child shows that control, not the background, so it is left out.
                if (form.childAt(x, y) != nullptr) continue;
                QCOMPARE(shown.pixel(x, y), AsShown(Planned(plan, x, y), format));
            }
        }
        // Light at the bottom, deep at the top.
        QVERIFY(qGreen(shown.pixel(474, 292)) > qGreen(shown.pixel(474, 0)));
        // A channel at zero or full survives any pixel format, so mid-height on the right can be
        // checked without AsShown.
        QCOMPARE(qRed(shown.pixel(474, 150)), 0);
        QCOMPARE(qBlue(shown.pixel(474, 150)), 255);
        // Every brush the paint created must be deleted by the time the grab is done.
        QCOMPARE(platform::LiveBrushes(), 0);
    }

    void beyondTheImageShowsTheBaseColour() {
        ListDir dir;
        FormDriver d(dir.Path());
        Form1& form = d.form();
        // Planned at the first size, before the window grows.
        const auto plan = PlanGradientFill(477, 293, Form1::GradientColour1, Form1::GradientColour2,
                                           1, ScreenSteps(form));
        form.resize(600, 400);
        QTRY_COMPARE(form.size(), QSize(600, 400));
        const QImage shown = form.grab().toImage();
        const QRgb base = AsShown(qRgb(0xC0, 0xC0, 0xC0), shown.format());
        QCOMPARE(shown.pixel(590, 390), base);
        QCOMPARE(shown.pixel(474, 390), base);
        QCOMPARE(shown.pixel(590, 100), base);
        QCOMPARE(shown.pixel(474, 100), AsShown(Planned(plan, 474, 100), shown.format()));
        // The gradient keeps the size it was painted at.
        QCOMPARE(shown.pixel(476, 292), AsShown(Planned(plan, 476, 292), shown.format()));
        // The first column and the first row past 477 by 293 already show base, so the gradient is
        // neither stretched nor repainted for the new size.
        QCOMPARE(shown.pixel(477, 292), base);
        QCOMPARE(shown.pixel(476, 293), base);
    }

    void gradientSideBySideAndEmpty() {
        QWidget target;
        target.resize(97, 20);
        QImage canvas(target.size(), QImage::Format_RGB32);
        // Black where the fill missed would differ from every planned colour.
        canvas.fill(Qt::black);
        const std::uint32_t from = Rgb(10, 200, 30);
        const std::uint32_t to = Rgb(250, 20, 130);
        GradientFill(target, canvas, from, to, 2);
        // The canvas is RGB32 with full bits per channel, so the plan is compared as is; it is
        // made with the cached steps, which must match the ones GradientFill used for the pixels
        // to agree.
        const auto plan = PlanGradientFill(97, 20, from, to, 2, CachedColorDepth().steps);
        for (int x = 0; x < 97; ++x) {
            QCOMPARE(canvas.pixel(x, 0), Planned(plan, x, 0));
            QCOMPARE(canvas.pixel(x, 19), Planned(plan, x, 19));
        }
        // The two ends of a row differ, so with 2 the colour changes across the width.
        QVERIFY(canvas.pixel(0, 5) != canvas.pixel(96, 5));

        // No height: nothing to paint, and no failure.
        QWidget flat;
        // With no height there is no area to fill: the 1x1 canvas must stay black and no brush may
        // be left over.
        flat.resize(50, 0);
        QImage nothing(1, 1, QImage::Format_RGB32);
        nothing.fill(Qt::black);
        GradientFill(flat, nothing, from, to, 1);
        QCOMPARE(nothing.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(platform::LiveBrushes(), 0);
    }

    void fitDropWidth_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("extra");  // pixels added to the widest item
        QTest::newRow("eight items: no scroll bar") << 8 << 10;
        // With nine items the expected width is 15 pixels more than with eight.
        QTest::newRow("nine items: room for the scroll bar") << 9 << 25;
    }

    void fitDropWidth() {
        QFETCH(int, items);
        QFETCH(int, extra);
        QWidget window;
        auto* list = new QComboBox(&window);
        list->setGeometry(0, 0, 40, 20);
        const QString widest = QStringLiteral("Ein recht langer Programmname");
        // The short items come first and the widest last, so the width has to come from all items,
        // not the first.
        for (int i = 1; i < items; ++i) list->addItem(QStringLiteral("kurz %1").arg(i));
        list->addItem(widest);
        FitDropWidth(*list);
        // The list is a child of the window and shares its font, so the window's metrics give the
        // item width.
        const int expected = window.fontMetrics().horizontalAdvance(widest) + extra;
        QCOMPARE(platform::SendMessageA(list, platform::CB_GETDROPPEDWIDTH, 0, 0), expected);
    }

    void fitDropWidthGivenWidth() {
        QWidget window;
        auto* list = new QComboBox(&window);
        list->setGeometry(0, 0, 40, 20);
        // 1500 twips give 100 pixels here, 15 twips to a pixel.
        FitDropWidth(*list, 1500.0);  // twips, the window's scale mode
        QCOMPARE(platform::SendMessageA(list, platform::CB_GETDROPPEDWIDTH, 0, 0), 100);
        FitDropWidth(*list, 120.0, ScaleMode::Pixels);
        QCOMPARE(platform::SendMessageA(list, platform::CB_GETDROPPEDWIDTH, 0, 0), 120);
        // Never narrower than the list itself.
        FitDropWidth(*list, 15.0);
        QCOMPARE(platform::SendMessageA(list, platform::CB_GETDROPPEDWIDTH, 0, 0), 40);
    }

    void dropDownOpensAtTheFittedWidth() {
        ListDir dir;
        QByteArray list;
        // Three identical lines, so the list has entries once unlocked.
        for (int i = 0; i < 3; ++i) list += "X##a##b\r\n";
        dir.Write(list);
        FormDriver d(dir.Path());
        DropDownList* combo = d.Combo1();
        // At start-up the list is empty: the drop-down keeps the list's width.
        QCOMPARE(platform::SendMessageA(combo, platform::CB_GETDROPPEDWIDTH, 0, 0), combo->width());
        QVERIFY(d.Unlock());
        // Set after the unlock, so this explicit width is the one the open popup window must have.
        FitDropWidth(*combo, 400.0, ScaleMode::Pixels);
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        QCOMPARE(combo->view()->window()->width(), 400);
        // Closed again, so no popup remains open past the test.
        combo->hidePopup();
    }

    void pictures() {
        const QImage icon = BookIcon().toImage();
        QCOMPARE(icon.size(), QSize(32, 32));
        QSet<QRgb> colours;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                if (qAlpha(icon.pixel(x, y)) != 0) colours.insert(icon.pixel(x, y));
            }
        }
        // Transparent pixels are not counted; the opaque ones may use at most 16 colours.
        QVERIFY(colours.size() <= 16);
        QVERIFY(colours.contains(qRgb(0x80, 0x00, 0x80)));  // the purple book
        QVERIFY(colours.contains(qRgb(0xFF, 0xFF, 0x00)));  // the yellow question mark

        const QCursor hand = HandCursor();
        const QImage cursor = hand.pixmap().toImage();
        QCOMPARE(cursor.size(), QSize(32, 32));
        // The hot spot is the fingertip: the topmost pixel of the hand.
        const QPoint hot = hand.hotSpot();
        QVERIFY(qAlpha(cursor.pixel(hot)) != 0);
        // Every row above the hot spot's row must be fully transparent.
        for (int y = 0; y < hot.y(); ++y) {
            for (int x = 0; x < 32; ++x) QCOMPARE(qAlpha(cursor.pixel(x, y)), 0);
        }
        // One pixel right and two down from the fingertip lies in the white of the hand.
        QVERIFY(cursor.pixelColor(hot.x() + 1, hot.y() + 2) == Qt::white);

        QCOMPARE(ExitPicture().size(), QSize(86, 34));
    }

    void deviceCaps() {
        QWidget window;
        QImage surface(4, 4, QImage::Format_RGB32);
        // The context paints on surface but answers capabilities from the screen, so BITSPIXEL
        // follows the screen's depth, not the RGB32 image.
        platform::DeviceContext dc(surface, window.screen());
        QCOMPARE(platform::GetDeviceCaps(dc, platform::BITSPIXEL), window.screen()->depth());
        QCOMPARE(platform::GetDeviceCaps(dc, platform::PLANES), 1);

        platform::SolidBrush* brush = platform::CreateSolidBrush(Rgb(1, 2, 3));
        QCOMPARE(platform::LiveBrushes(), 1);
        // The rectangle is left, top, right, bottom with right and bottom excluded: {1, 1, 3, 2}
        // fills x 1 and 2 of row 1, as the pixel checks at the end confirm; an empty one still
        // returns 1.
        QCOMPARE(platform::FillRect(dc, {1, 1, 3, 2}, brush), 1);
        QCOMPARE(platform::FillRect(dc, {2, 2, 2, 4}, brush), 1);  // empty: nothing
        QVERIFY(platform::DeleteObject(brush));
        // Deleting null fails and leaves the count at zero.
        QVERIFY(!platform::DeleteObject(nullptr));
        QCOMPARE(platform::LiveBrushes(), 0);
        // The painter is ended first, so what was filled is in the surface before its pixels are
        // read.
        dc.Painter().end();
        QCOMPARE(surface.pixel(1, 1), qRgb(1, 2, 3));
        QCOMPARE(surface.pixel(2, 1), qRgb(1, 2, 3));
        QVERIFY(surface.pixel(3, 1) != qRgb(1, 2, 3));
        QVERIFY(surface.pixel(1, 2) != qRgb(1, 2, 3));
        QVERIFY(surface.pixel(2, 2) != qRgb(1, 2, 3));
    }

    void findWindowByClassAndTitle() {
        ListDir dir;
        FormDriver d(dir.Path());
        QWidget other;
        // The second window shares the title but not the class, so each lookup by class must find
        // the form, and a null title matches any.
        other.setWindowTitle(QStringLiteral("Riegelkammer"));
        other.show();
        QCOMPARE(platform::FindWindowA("ThunderRT5Main", "Riegelkammer"), &d.form());
        QCOMPARE(platform::FindWindowA("ThunderRT5Main", nullptr), &d.form());
        QCOMPARE(platform::FindWindowA("ThunderRT5Main", "Andere"), nullptr);
        QCOMPARE(platform::FindWindowA("Andere", "Riegelkammer"), nullptr);
        // Posting to no window fails, and a combo box message to a plain widget fails both posted
        // and sent, the sent one returning CB_ERR.
        QVERIFY(!platform::PostMessageA(nullptr, platform::WM_CLOSE, 0, 0));
        QVERIFY(!platform::PostMessageA(&other, platform::CB_SETDROPPEDWIDTH, 10, 0));
        QCOMPARE(platform::SendMessageA(&other, platform::CB_SETDROPPEDWIDTH, 10, 0),
                 platform::CB_ERR);

        // The close is posted, not sent: it happens once events are processed.
        QVERIFY(platform::PostMessageA(&other, platform::WM_CLOSE, 0, 0));
        // Just after posting, the close has not yet been handled.
        QVERIFY(other.isVisible());
        QTRY_VERIFY(!other.isVisible());
        // Closing the other window leaves the form open.
        QVERIFY(d.form().isVisible());
    }
};

QTEST_MAIN(DrawingTest)
#include "DrawingTest.moc"
