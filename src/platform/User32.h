#pragma once
// Our stand-ins for the window calls the program makes: finding a top-level
// window by class and title, posting it a close, setting the drop-down width
// of a list, and filling a rectangle with a brush.

#include <QWidget>

#include "platform/Gdi32.h"

namespace platform {

using WindowHandle = QWidget*;

enum class Message { WM_CLOSE, CB_SETDROPPEDWIDTH, CB_GETDROPPEDWIDTH };
inline constexpr Message WM_CLOSE = Message::WM_CLOSE;
inline constexpr Message CB_SETDROPPEDWIDTH = Message::CB_SETDROPPEDWIDTH;
inline constexpr Message CB_GETDROPPEDWIDTH = Message::CB_GETDROPPEDWIDTH;
inline constexpr long CB_ERR = -1;

// Gives a top-level window the class name FindWindowA looks for.
void SetWindowClass(QWidget& window, const char* className);

// The first top-level window of this program with that class and title, or
// nullptr; a null argument matches any.
WindowHandle FindWindowA(const char* className, const char* windowName);

// Queues the message; it is handled once control is back in the event loop.
// Only WM_CLOSE can be posted. false for a null window or another message.
bool PostMessageA(WindowHandle window, Message message, long wParam, long lParam);

// CB_SETDROPPEDWIDTH: the least width, in pixels, of the list's drop-down
// part; it never gets narrower than the list itself. Returns the width now
// in force. CB_GETDROPPEDWIDTH: that width. CB_ERR for anything else.
long SendMessageA(WindowHandle window, Message message, long wParam, long lParam);

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;   // excluded
    int bottom = 0;  // excluded
};
// Fills the rectangle; an empty one draws nothing. 0 for a null brush.
int FillRect(DeviceContext& dc, const Rect& rect, const SolidBrush* brush);

}  // namespace platform
