/*
 * Wraps the platform's drawing and window calls. GradientFill paints the bands planned by
 * PlanGradientFill, one solid brush each, with band steps chosen from the colour depth measured at
 * its first call and kept for the run. FitDropWidth measures the items and sets the width of the
 * drop-down part. ExitProgram closes the window and ends the event loop.
 */
#include "window/Modul_Fun.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>
#include <algorithm>

#include "platform/Gdi32.h"
#include "platform/User32.h"

namespace {
ColorDepthCache g_colorDepth;
}

const ColorDepthCache& CachedColorDepth() {
    return g_colorDepth;
}

void GradientFill(QWidget& target, QImage& canvas, std::uint32_t colour1, std::uint32_t colour2,
                  int direction) {
    platform::DeviceContext dc(canvas, target.screen());
    // A depth of 0 marks the cache as unfilled. The depth is bits per pixel times planes, so 8
    // bits on 1 plane gives 8.
    if (g_colorDepth.depth == 0) {
        g_colorDepth = StepsForDepth(platform::GetDeviceCaps(dc, platform::BITSPIXEL) *
                                     platform::GetDeviceCaps(dc, platform::PLANES));
    }
    const int height = target.height();
    const int width = target.width();
    for (const GradientBand& band :
         PlanGradientFill(width, height, colour1, colour2, direction, g_colorDepth.steps)) {
        platform::SolidBrush* brush = platform::CreateSolidBrush(band.colour);
        platform::FillRect(dc, {band.left, band.top, band.right, band.bottom}, brush);
        // Each brush is deleted after its own band, so none outlives the loop.
        platform::DeleteObject(brush);
    }
}

void FitDropWidth(QComboBox& list, std::optional<double> width,
                  std::optional<ScaleMode> scaleMode) {
    // A given mode counts only together with a given width; otherwise the window's mode is used.
    if (!width || !scaleMode) scaleMode = WindowScaleMode;
    double widest = 0;
    if (!width) {
        const QFontMetrics metrics = list.window()->fontMetrics();
        // In twips each pixel of text advance counts TwipsPerPixel, so widest is in the same unit
        // as a given width.
        const double unit = *scaleMode == ScaleMode::Twips ? TwipsPerPixel : 1;
        for (int i = 0; i < list.count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(list.itemText(i)) * unit);
    }
    const int pixels = PlanDropWidth(width, *scaleMode, widest, list.count());
    platform::SendMessageA(&list, platform::CB_SETDROPPEDWIDTH, pixels, 0);
}

void ExitProgram() {
    if (platform::WindowHandle window = platform::FindWindowA("ThunderRT5Main", "Riegelkammer"))
        platform::PostMessageA(window, platform::WM_CLOSE, 0, 0);
    // Nothing needs saving: every change was written when it was made.
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    QCoreApplication::exit(0);
}
