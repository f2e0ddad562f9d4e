#include "window/Pictures.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// "beenden" in DejaVu Sans Bold at 15 pixels, dark slate-teal on a pale blue
// face with a two-pixel bevel. Drawn once by our own drawing code and kept as
// a picture: drawing it at every start loaded a second font face.
#include "window/ExitPicture.xpm"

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

// Reads the one form of XPM kept here: "width height colours 2", colour
// lines "kk c #rrggbb" with keys of printable ASCII, then the rows. Qt reads
// any XPM, but spends about a million instructions on this picture's 153
// colours at every start.
QImage FromXpm(const char* const* xpm) {
    int width = 0;
    int height = 0;
    int colours = 0;
    int perPixel = 0;
    if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 ||
        perPixel != 2 || colours > 256)
        return {};
    auto key = [](const char* at) { return (at[0] & 0x7F) << 7 | (at[1] & 0x7F); };
    std::array<std::uint8_t, 1 << 14> index{};
    std::array<QRgb, 256> palette{};
    for (int i = 0; i < colours; ++i) {
        const char* hex = std::strchr(xpm[1 + i] + 2, '#');
        if (hex == nullptr) return {};
        index[key(xpm[1 + i])] = static_cast<std::uint8_t>(i);
        palette[i] = 0xFF000000u | static_cast<QRgb>(std::strtoul(hex + 1, nullptr, 16));
    }
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const char* row = xpm[1 + colours + y];
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] = palette[index[key(row + 2 * x)]];
    }
    return image;
}

QImage FromArt(const std::array<const char*, 32>& art) {
    QImage image(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < 32; ++x) line[x] = PaletteColour(art[y][x]);
    }
    return image;
}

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
    return QPixmap(QStringLiteral(":/icons/32.png"));
}

QIcon AppIcon() {
    // The sizes a title bar, a task bar or a window switcher ask for; larger
    // ones come with the desktop entry. Each file is read only when a size is
    // first asked for.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

QPoint HandHotSpot() {
    return {6, 0};
}

QCursor HandCursor() {
    // Made once and shared by every label-button: making a cursor from a
    // picture converts it into a bitmap and a mask.
    static const QCursor hand(QPixmap::fromImage(FromArt(Hand)), HandHotSpot().x(),
                              HandHotSpot().y());
    return hand;
}

QPixmap ExitPicture() {
    return QPixmap::fromImage(FromXpm(ExitPictureXpm));
}
