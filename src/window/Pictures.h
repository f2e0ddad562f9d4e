#pragma once
// The window's own pictures: the window icon (a closed purple book with a
// large yellow question mark, at the small sizes of the installed icon set)
// and the hand cursor of the label-buttons, drawn here from pixel art, and the
// "beenden" face of the exit button.

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QPoint>

QPixmap BookIcon();    // 32 x 32, 16 colours
QIcon AppIcon();       // 16, 24 and 32 pixels; its 32 is BookIcon()
QCursor HandCursor();  // 32 x 32, 16 colours, hot spot at the fingertip
QPoint HandHotSpot();
QPixmap ExitPicture();  // 86 x 34
