#include "platform/User32.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QMetaObject>
#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

constexpr const char* ClassProperty = "riegelkammerWindowClass";
constexpr const char* DroppedWidthProperty = "riegelkammerDroppedWidth";

bool Matches(const char* wanted, const QString& actual) {
    return wanted == nullptr || actual == QString::fromLatin1(wanted);
}

}  // namespace

void SetWindowClass(QWidget& window, const char* className) {
    window.setProperty(ClassProperty, QString::fromLatin1(className));
}

WindowHandle FindWindowA(const char* className, const char* windowName) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (Matches(className, w->property(ClassProperty).toString()) &&
            Matches(windowName, w->windowTitle()))
            return w;
    }
    return nullptr;
}

bool PostMessageA(WindowHandle window, Message message, long /*wParam*/, long /*lParam*/) {
    if (window == nullptr || message != Message::WM_CLOSE) return false;
    return QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
}

long SendMessageA(WindowHandle window, Message message, long wParam, long /*lParam*/) {
    auto* list = qobject_cast<QComboBox*>(window);
    if (list == nullptr) return CB_ERR;
    switch (message) {
        case Message::CB_SETDROPPEDWIDTH:
            if (wParam < 0) return CB_ERR;
            list->setProperty(DroppedWidthProperty, static_cast<int>(wParam));
            [[fallthrough]];
        case Message::CB_GETDROPPEDWIDTH:
            return std::max(list->property(DroppedWidthProperty).toInt(), list->width());
        case Message::WM_CLOSE:
            break;
    }
    return CB_ERR;
}

int FillRect(DeviceContext& dc, const Rect& rect, const SolidBrush* brush) {
    if (brush == nullptr) return 0;
    if (rect.right > rect.left && rect.bottom > rect.top) {
        const std::uint32_t c = brush->colour;  // &H00BBGGRR
        const QColor colour(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
        const QRect area(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        if (QImage* image = dc.Pixels()) {
            const QRect inside = area & image->rect();
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
                std::fill_n(line + inside.left(), inside.width(), colour.rgb());
            }
        } else {
            dc.Painter().fillRect(area, colour);
        }
    }
    return 1;
}

}  // namespace platform
