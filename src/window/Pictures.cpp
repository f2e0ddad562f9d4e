#include "window/Pictures.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <array>

namespace {

// Pixel art in the 16 standard colours; '.' is transparent.
QRgb PaletteColour(char key) {
    switch (key) {
        case 'k':
            return qRgb(0x00, 0x00, 0x00);
        case 'p':
            return qRgb(0x80, 0x00, 0x80);
        case 'm':
            return qRgb(0xFF, 0x00, 0xFF);
        case 'y':
            return qRgb(0xFF, 0xFF, 0x00);
        case 's':
            return qRgb(0xC0, 0xC0, 0xC0);
        case 'W':
        case 'w':
            return qRgb(0xFF, 0xFF, 0xFF);
        default:
            return qRgba(0, 0, 0, 0);
    }
}

QImage FromArt(const std::array<const char*, 32>& art) {
    QImage image(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) image.setPixel(x, y, PaletteColour(art[y][x]));
    }
    return image;
}

// clang-format off
constexpr std::array<const char*, 32> Book = {
    "................................",
    "................................",
    "...kkkkkkkkkkkkkkkkkkkkkkk......",
    "...kpmpkpppppppppppppppppk......",
    "...kpmpkpppppppppppppppppkwsk...",
    "...kpmpkppppkkkkkkkkpppppkwsk...",
    "...kpmpkpppkkyyyyyykkppppkwsk...",
    "...kpmpkppkkyyyyyyyykkpppkwsk...",
    "...kpmpkpkkyyyyyyyyyykkppkwsk...",
    "...kpmpkpkyyyykkkkyyyykppkwsk...",
    "...kpmpkpkyyykkppkkyyykppkwsk...",
    "...kpmpkpkkkkkpppkkyyykppkwsk...",
    "...kpmpkppppppppkkyyyykppkwsk...",
    "...kpmpkpppppppkkyyyykkppkwsk...",
    "...kpmpkppppppkkyyyykkpppkwsk...",
    "...kpmpkppppppkyyyykkppppkwsk...",
    "...kpmpkppppppkyyykkpppppkwsk...",
    "...kpmpkppppppkyyykppppppkwsk...",
    "...kpmpkppppppkyyykppppppkwsk...",
    "...kpmpkppppppkkkkkppppppkwsk...",
    "...kpmpkppppppkyyykppppppkwsk...",
    "...kpmpkppppppkyyykppppppkwsk...",
    "...kpmpkppppppkyyykppppppkwsk...",
    "...kpmpkppppppkkkkkppppppkwsk...",
    "...kpmpkpppppppppppppppppkwsk...",
    "...kpmpkpppppppppppppppppkwsk...",
    "...kpmpkpppppppppppppppppkwsk...",
    "...kkkkkkkkkkkkkkkkkkkkkkkwsk...",
    "......wwwwwwwwwwwwwwwwwwwwwsk...",
    "......ssssssssssssssssssssssk...",
    "......kkkkkkkkkkkkkkkkkkkkkkk...",
    "................................",
};
// clang-format on

// clang-format off
constexpr std::array<const char*, 32> Hand = {
    "......kk........................",
    ".....kWWk.......................",
    ".....kWWk.......................",
    ".....kWWk.......................",
    ".....kWWk.......................",
    ".....kWWkkk.....................",
    ".....kWWkWWkk...................",
    ".....kWWkWWkWWk.................",
    "..kk.kWWkWWkWWkk................",
    ".kWWkkWWkWWkWWkWk...............",
    ".kWWWkWWWWWWWWkWk...............",
    "..kWWkWWWWWWWWWWk...............",
    "..kWWWWWWWWWWWWWk...............",
    "...kWWWWWWWWWWWWk...............",
    "...kWWWWWWWWWWWWk...............",
    "....kWWWWWWWWWWk................",
    "....kWWWWWWWWWWk................",
    ".....kWWWWWWWWk.................",
    ".....kWWWWWWWWk.................",
    ".....kkkkkkkkkk.................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};
// clang-format on

}  // namespace

QPixmap BookIcon() {
    return QPixmap::fromImage(FromArt(Book));
}

QPoint HandHotSpot() {
    return {6, 0};
}

QCursor HandCursor() {
    const QPoint hot = HandHotSpot();
    return QCursor(QPixmap::fromImage(FromArt(Hand)), hot.x(), hot.y());
}

QPixmap ExitPicture() {
    constexpr int W = 86;
    constexpr int H = 34;
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(QColor(0xC6, 0xDE, 0xF2));  // pale blue face
    QPainter painter(&image);
    // Two-pixel bevel: light from the top left, shade at the bottom right.
    const QColor light(0xFF, 0xFF, 0xFF);
    const QColor midLight(0xE4, 0xF0, 0xFA);
    const QColor shade(0x7A, 0x96, 0xAE);
    const QColor dark(0x3C, 0x50, 0x64);
    painter.fillRect(0, 0, W, 1, light);
    painter.fillRect(0, 0, 1, H, light);
    painter.fillRect(1, 1, W - 2, 1, midLight);
    painter.fillRect(1, 1, 1, H - 2, midLight);
    painter.fillRect(0, H - 1, W, 1, dark);
    painter.fillRect(W - 1, 0, 1, H, dark);
    painter.fillRect(1, H - 2, W - 2, 1, shade);
    painter.fillRect(W - 2, 1, 1, H - 2, shade);

    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(QColor(0x1E, 0x4A, 0x52));  // dark slate-teal
    painter.drawText(QRect(0, 0, W, H), Qt::AlignCenter, QStringLiteral("beenden"));
    painter.end();
    return QPixmap::fromImage(image);
}
