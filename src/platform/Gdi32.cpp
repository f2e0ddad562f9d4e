#include "platform/Gdi32.h"

#include <QPaintDevice>
#include <QScreen>

namespace platform {

namespace {
int g_liveBrushes = 0;
}

DeviceContext::DeviceContext(QPaintDevice& surface, const QScreen* screen)
    : m_surface(surface), m_screen(screen), m_painter(&surface) {}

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
