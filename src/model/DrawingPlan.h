#pragma once
// The arithmetic of the window's two drawing routines, with no window: the
// banded gradient (which rectangles in which colours) and the drop-down width
// to request. The window only paints and sends what these return.

#include <cstdint>
#include <optional>
#include <vector>

// Colours are &H00BBGGRR values.
constexpr std::uint32_t Rgb(int red, int green, int blue) {
    return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
           static_cast<std::uint32_t>(blue) << 16;
}
constexpr int RedOf(std::uint32_t colour) {
    return colour & 0xFF;
}
constexpr int GreenOf(std::uint32_t colour) {
    return colour >> 8 & 0xFF;
}
constexpr int BlueOf(std::uint32_t colour) {
    return colour >> 16 & 0xFF;
}

// The colour depth and the number of gradient steps it gives, as recorded
// on the first gradient of a run.
struct ColorDepthCache {
    std::int32_t depth = 0;
    std::int16_t steps = 0;
};
ColorDepthCache StepsForDepth(int depth);

// A rectangle to fill, right and bottom edges excluded (empty when right <=
// left or bottom <= top).
struct GradientBand {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::uint32_t colour = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// The steps bands in painting order followed by the final fill. Direction 1
// stacks the bands from the bottom edge upwards; any other direction places
// them side by side from the right edge leftwards.
std::vector<GradientBand> PlanGradientFill(int width, int height, std::uint32_t colour1,
                                           std::uint32_t colour2, int direction, int steps);

enum class ScaleMode { Twips, Pixels };
inline constexpr int TwipsPerPixel = 15;

// The drop-down width to request, in pixels. width is in scaleMode; when it
// is missing, the widest item (in scaleMode) plus 10 pixels, and 15 more for
// the scroll bar when the list holds more than 8 items.
int PlanDropWidth(std::optional<double> width, ScaleMode scaleMode, double widestItem,
                  int itemCount);
