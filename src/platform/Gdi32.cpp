#include "platform/Gdi32.h"

#include <QImage>
#include <QPaintDevice>
#include <QScreen>

namespace platform {

namespace {
int g_liveBrushes = 0;
}

DeviceContext::DeviceContext(QPaintDevice& surface, const QScreen* screen)
    : m_surface(surface), m_screen(screen) {}

QPainter& DeviceContext::Painter() {
    if (!m_painter) m_painter.emplace(&m_surface);
    return *m_painter;
}

QImage* DeviceContext::Pixels() {
    // A painter on an image costs more to begin than the gradient's fills.
    if (m_painter || m_surface.devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(&m_surface);
    switch (image->format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return image;
        default:
            return nullptr;
    }
}

int GetDeviceCaps(const DeviceContext& dc, DeviceCap index) {
    switch (index) {
        case DeviceCap::BITSPIXEL:
            return dc.Screen() != nullptr ? dc.Screen()->depth() : dc.Surface().depth();
        case DeviceCap::PLANES:
            return 1;
    }
    return 0;
}

SolidBrush* CreateSolidBrush(std::uint32_t colour) {
    ++g_liveBrushes;
    return new SolidBrush{colour};
}

bool DeleteObject(SolidBrush* brush) {
    if (brush == nullptr) return false;
    --g_liveBrushes;
    delete brush;
    return true;
}

int LiveBrushes() {
    return g_liveBrushes;
}

}  // namespace platform
