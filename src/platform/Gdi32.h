#pragma once
// Our stand-ins for the few graphics calls the drawing routines make: a
// device context over a surface, its colour depth, and solid brushes that
// are created and deleted around every fill.

#include <QPainter>
#include <cstdint>
#include <optional>

class QImage;
class QPaintDevice;
class QScreen;

namespace platform {

// A surface to paint on, and the screen whose pixel format it stands for.
class DeviceContext {
public:
    DeviceContext(QPaintDevice& surface, const QScreen* screen);
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Begun on the surface when first asked for.
    QPainter& Painter();
    // The surface when it is an image of 32-bit pixels that no painter has
    // begun on, so that fills may write its pixels themselves; else nullptr.
    QImage* Pixels();
    const QScreen* Screen() const { return m_screen; }
    const QPaintDevice& Surface() const { return m_surface; }

private:
    QPaintDevice& m_surface;
    const QScreen* m_screen;
    std::optional<QPainter> m_painter;
};

enum class DeviceCap { BITSPIXEL, PLANES };
inline constexpr DeviceCap BITSPIXEL = DeviceCap::BITSPIXEL;
inline constexpr DeviceCap PLANES = DeviceCap::PLANES;

// Bits per pixel of the screen (of the surface when there is no screen);
// one plane, as on every display today.
int GetDeviceCaps(const DeviceContext& dc, DeviceCap index);

// A brush handle. Colours are &H00BBGGRR values.
struct SolidBrush {
    std::uint32_t colour = 0;
};
SolidBrush* CreateSolidBrush(std::uint32_t colour);
// false for a null handle.
bool DeleteObject(SolidBrush* brush);
// Brushes created and not yet deleted, so that a leak shows.
int LiveBrushes();

}  // namespace platform
