#pragma once
// The window's own pictures: the window icon (a closed purple book with a
// large yellow question mark, the installed icon set of packaging/icons,
// compiled in), the hand cursor of the label-buttons, drawn here from pixel
// art, and the "beenden" face of the exit button.

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QPoint>

QPixmap BookIcon();    // 32 x 32, 16 colours
QIcon AppIcon();       // 16, 24, 32, 48 and 64 pixels; its 32 is BookIcon()
QCursor HandCursor();  // 32 x 32, 16 colours, hot spot at the fingertip
QPoint HandHotSpot();
QPixmap ExitPicture();  // 86 x 34
