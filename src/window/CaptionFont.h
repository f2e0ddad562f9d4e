#pragma once
// The font a caption is drawn in: the window's own where the caption fits
// its room at that width, else the same font narrowed only as far as the
// caption needs, since the rectangles were made for a narrower system font.

#include <QFont>
#include <QStringView>

// room in pixels. The stretch found is the widest that fits, down to
// Narrowest; below that the caption is clipped rather than unreadable.
QFont CaptionFont(const QFont& font, QStringView text, int room);

inline constexpr int NarrowestCaptionStretch = 60;
