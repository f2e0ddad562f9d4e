#include "window/Contrast.h"

#include <cmath>

namespace {

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& background, const QColor& preferred) {
    if (ContrastRatio(background, preferred) >= ReadableContrast) return preferred;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return ContrastRatio(background, black) >= ContrastRatio(background, white) ? black : white;
}

QPalette ReadableFieldPalette(QPalette palette, bool disabledAsActive) {
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QColor text = palette.color(group, QPalette::Text);
        if (disabledAsActive && group == QPalette::Disabled)
            text = palette.color(QPalette::Active, QPalette::Text);
        palette.setColor(group, QPalette::Text,
                         ReadableOn(palette.color(group, QPalette::Base), text));
        palette.setColor(group, QPalette::ButtonText,
                         ReadableOn(palette.color(group, QPalette::Button),
                                    palette.color(group, QPalette::ButtonText)));
    }
    return palette;
}
