#include "window/CaptionFont.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

int Advance(const QFont& font, QStringView text) {
    return QFontMetrics(font).horizontalAdvance(text.toString());
}

}  // namespace

QFont CaptionFont(const QFont& font, QStringView text, int room) {
    const int need = Advance(font, text);
    if (need <= room) return font;

    // Widths shrink about in proportion to the stretch: start where that
    // predicts the caption just fits, then step to the widest that does.
    QFont narrowed = font;
    auto fits = [&](int stretch) {
        narrowed.setStretch(stretch);
        return Advance(narrowed, text) <= room;
    };
    int stretch = std::clamp(100 * room / std::max(1, need), NarrowestCaptionStretch, 99);
    if (fits(stretch)) {
        while (stretch < 99 && fits(stretch + 1)) ++stretch;
    } else {
        while (stretch > NarrowestCaptionStretch && !fits(stretch - 1)) --stretch;
        if (stretch > NarrowestCaptionStretch) --stretch;
    }
    narrowed.setStretch(stretch);
    return narrowed;
}
