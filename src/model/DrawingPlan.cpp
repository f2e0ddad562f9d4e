#include "model/DrawingPlan.h"

#include <algorithm>
#include <cmath>

namespace {

long long FloorDiv(long long num, long long den) {
    long long q = num / den;
    return (num % den != 0 && (num < 0) != (den < 0)) ? q - 1 : q;
}

// num / den rounded to the nearest integer, halves to the even neighbour.
long long RoundHalfEven(long long num, long long den) {
    long long q = FloorDiv(num, den);
    long long twiceRest = 2 * (num - q * den);
    if (twiceRest > den || (twiceRest == den && q % 2 != 0)) ++q;
    return q;
}

int Channel(long long value) {
    return static_cast<int>(std::clamp(value, 0LL, 255LL));
}

}  // namespace

ColorDepthCache StepsForDepth(int depth) {
    switch (depth) {
        case 15:
            return {depth, 32};
        case 16:
        case 24:
        case 32:
            return {depth, 256};
        case 4:
        case 8:
            return {depth, 64};
        default:
            return {4, 64};
    }
}

std::vector<GradientBand> PlanGradientFill(int width, int height, std::uint32_t colour1,
                                           std::uint32_t colour2, int direction, int steps) {
    std::vector<GradientBand> bands;
    if (steps <= 0) return bands;
    bands.reserve(static_cast<std::size_t>(steps) + 1);

    auto increment = [steps](int from, int to) { return FloorDiv((from - to + 1) * 100LL, steps); };
    const long long dr = increment(RedOf(colour1), RedOf(colour2));
    const long long dg = increment(GreenOf(colour1), GreenOf(colour2));
    const long long db = increment(BlueOf(colour1), BlueOf(colour2));
    long long vr = RedOf(colour2) * 100LL;
    long long vg = GreenOf(colour2) * 100LL;
    long long vb = BlueOf(colour2) * 100LL;
    const long long bh = FloorDiv(height * 100LL, steps);
    const long long bw = FloorDiv(width * 100LL, steps);

    GradientBand rect{0, 0, width, height, 0};
    for (int i = 0; i < steps; ++i) {
        rect.colour = Rgb(Channel(RoundHalfEven(vr, 100)), Channel(RoundHalfEven(vg, 100)),
                          Channel(RoundHalfEven(vb, 100)));
        if (direction == 1) {
            rect.top = static_cast<int>(RoundHalfEven(height * 100LL - bh * i, 100));
        } else {
            rect.left = static_cast<int>(RoundHalfEven(width * 100LL - bw * i, 100));
        }
        bands.push_back(rect);
        if (direction == 1) {
            rect.bottom = rect.top;
        } else {
            rect.right = rect.left;
        }
        if (i < steps - 1) {
            vr += dr;
            vg += dg;
            vb += db;
        }
    }
    rect.top = 0;
    rect.left = 0;
    rect.colour =
        Rgb(Channel(FloorDiv(vr, 100)), Channel(FloorDiv(vg, 100)), Channel(FloorDiv(vb, 100)));
    bands.push_back(rect);
    return bands;
}

int PlanDropWidth(std::optional<double> width, ScaleMode scaleMode, double widestItem,
                  int itemCount) {
    const double perPixel = scaleMode == ScaleMode::Twips ? TwipsPerPixel : 1;
    double w;
    if (width) {
        w = *width;
    } else {
        w = widestItem + 10 * perPixel;
        if (itemCount > 8) w += 15 * perPixel;
    }
    return static_cast<int>(std::lround(w / perPixel));
}
