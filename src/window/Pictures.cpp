#include "window/Pictures.h"

#include <QImage>
#include <array>
#include <cstddef>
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

template <std::size_t Size>
QImage FromArt(const std::array<const char*, Size>& art) {
    constexpr int size = static_cast<int>(Size);
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) line[x] = PaletteColour(art[y][x]);
    }
    return image;
}

// The book, drawn for each size so that every one is crisp. These are also
// the installed icons: packaging/icons/make-icons writes them out as PNGs,
// beside larger ones drawn from the same motif.
// clang-format off
constexpr std::array<const char*, 16> Book16 = {
    "................",
    ".kkkkkkkkkkkk...",
    ".kmkppppppppk...",
    ".kmkppyyyyppkwk.",
    ".kmkpyyppyypkwk.",
    ".kmkpppppyypkwk.",
    ".kmkppppyyppkwk.",
    ".kmkpppyypppkwk.",
    ".kmkpppyypppkwk.",
    ".kmkppppppppkwk.",
    ".kmkpppyypppkwk.",
    ".kmkppppppppkwk.",
    ".kkkkkkkkkkkkwk.",
    "...wwwwwwwwwwwk.",
    "...kkkkkkkkkkkk.",
    "................",
};

constexpr std::array<const char*, 24> Book24 = {
    "........................",
    "..kkkkkkkkkkkkkkkkkk....",
    "..kmkppppppppppppppk....",
    "..kmkppppkkkkkkppppkwsk.",
    "..kmkpppkkyyyykkpppkwsk.",
    "..kmkppkkyyyyyykkppkwsk.",
    "..kmkppkyyykkyyykppkwsk.",
    "..kmkppkyykkkkyykppkwsk.",
    "..kmkppkkkkpkkyykppkwsk.",
    "..kmkppppppkkyyykppkwsk.",
    "..kmkpppppkkyyykkppkwsk.",
    "..kmkpppppkyyykkpppkwsk.",
    "..kmkpppppkyykkppppkwsk.",
    "..kmkpppppkyykpppppkwsk.",
    "..kmkpppppkkkkpppppkwsk.",
    "..kmkpppppkyykpppppkwsk.",
    "..kmkpppppkyykpppppkwsk.",
    "..kmkpppppkkkkpppppkwsk.",
    "..kmkppppppppppppppkwsk.",
    "..kmkppppppppppppppkwsk.",
    "..kkkkkkkkkkkkkkkkkkwsk.",
    "....wwwwwwwwwwwwwwwwwsk.",
    "....ssssssssssssssssssk.",
    "....kkkkkkkkkkkkkkkkkkk.",
};

constexpr std::array<const char*, 32> Book32 = {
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
    // The application and the window both show it: drawn once.
    static const QImage icon = FromArt(Book32);
    return QPixmap::fromImage(icon);
}

QIcon AppIcon() {
    // Pictures drawn in code rather than PNG files: reading the first image
    // file costs Qt's image readers several million instructions at start-up.
    // Window switchers that want larger sizes find them by the desktop entry.
    static const std::array<QImage, 2> small = {FromArt(Book16), FromArt(Book24)};
    QIcon icon;
    for (const QImage& image : small) icon.addPixmap(QPixmap::fromImage(image));
    icon.addPixmap(BookIcon());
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
