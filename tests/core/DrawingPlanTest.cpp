#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "window/DrawingPlan.h"

namespace {

// The colours the window paints its background with at start-up.
constexpr std::uint32_t StartColour1 = 0x00FF7000;
constexpr std::uint32_t StartColour2 = 0x00FFD000;

// The gradient in plain words, with floating-point quotients: increments
// and band sizes rounded down, band edges and band colours rounded to the
// nearest integer with halves to the even neighbour, the final fill's
// colour rounded down. A channel holds 0 to 255; anything beyond is the
// nearest of the two. Exact here, as the step counts are powers of two.
std::vector<GradientBand> ReferenceGradient(int width, int height, std::uint32_t colour1,
                                            std::uint32_t colour2, int direction, int steps) {
    auto channel = [](std::uint32_t colour, int shift) { return double((colour >> shift) & 0xFF); };
    auto clamp = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 255.0)); };
    double d[3], v[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = std::floor((channel(colour1, 8 * k) - channel(colour2, 8 * k) + 1) / steps * 100);
        v[k] = channel(colour2, 8 * k) * 100;
    }
    const double bh = std::floor(double(height) / steps * 100);
    const double bw = std::floor(double(width) / steps * 100);

    std::vector<GradientBand> bands;
    GradientBand rect{0, 0, width, height, 0};
    for (int i = 0; i < steps; ++i) {
        rect.colour = Rgb(clamp(std::nearbyint(v[0] / 100)), clamp(std::nearbyint(v[1] / 100)),
                          clamp(std::nearbyint(v[2] / 100)));
        if (direction == 1) {
            rect.top = static_cast<int>(std::nearbyint(height - bh * i / 100));
        } else {
            rect.left = static_cast<int>(std::nearbyint(width - bw * i / 100));
        }
        bands.push_back(rect);
        if (direction == 1) {
            rect.bottom = rect.top;
        } else {
            rect.right = rect.left;
        }
        if (i < steps - 1) {
            for (int k = 0; k < 3; ++k) v[k] += d[k];
        }
    }
    rect.top = 0;
    rect.left = 0;
    rect.colour = Rgb(clamp(std::floor(v[0] / 100)), clamp(std::floor(v[1] / 100)),
                      clamp(std::floor(v[2] / 100)));
    bands.push_back(rect);
    return bands;
}

void ExpectSameBands(const std::vector<GradientBand>& actual,
                     const std::vector<GradientBand>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const GradientBand& a = actual[i];
        const GradientBand& e = expected[i];
        ASSERT_EQ(std::vector<int>({a.left, a.top, a.right, a.bottom}),
                  std::vector<int>({e.left, e.top, e.right, e.bottom}))
            << "band " << i;
        ASSERT_EQ(a.colour, e.colour) << "band " << i;
    }
}

long long PaintedArea(const std::vector<GradientBand>& bands) {
    long long area = 0;
    for (const GradientBand& b : bands) {
        if (!b.Empty()) area += static_cast<long long>(b.right - b.left) * (b.bottom - b.top);
    }
    return area;
}

}  // namespace

TEST(GradientSteps, ByColourDepth) {
    struct Case {
        int depth;
        int recorded;
        int steps;
    };
    const std::vector<Case> cases = {
        {32, 32, 256}, {24, 24, 256}, {16, 16, 256}, {15, 15, 32}, {8, 8, 64},
        {4, 4, 64},    {1, 4, 64},    {2, 4, 64},    {30, 4, 64},  {64, 4, 64},
    };
    for (const Case& c : cases) {
        const ColorDepthCache cache = StepsForDepth(c.depth);
        EXPECT_EQ(cache.depth, c.recorded) << "depth " << c.depth;
        EXPECT_EQ(cache.steps, c.steps) << "depth " << c.depth;
    }
}

// Worked by hand for a client area of 517 x 389 pixels and the start-up
// colours: green falls from 208; red and blue start at 0 and 255.
TEST(GradientFill, StartUpBackgroundWorkedByHand) {
    struct Band {
        int depth;
        int direction;
        int index;  // steps: the final fill
        int left, top, right, bottom;
        int red, green, blue;
    };
    const std::vector<Band> cases = {
        // 256 steps: dg = floor(-95 / 256 * 100) = -38, bh = 151, bw = 201.
        {32, 1, 0, 0, 389, 517, 389, 0, 208, 255},    // the first band is empty
        {32, 1, 1, 0, 387, 517, 389, 0, 208, 255},    // 387.49; 207.62
        {32, 1, 25, 0, 351, 517, 353, 0, 198, 255},   // green 198.5 goes to 198
        {32, 1, 50, 0, 314, 517, 315, 0, 189, 255},   // top 313.5 goes to 314
        {32, 1, 75, 0, 276, 517, 277, 0, 180, 255},   // green 179.5 goes to 180
        {32, 1, 150, 0, 162, 517, 164, 0, 151, 255},  // top 162.5 goes to 162
        {32, 1, 255, 0, 4, 517, 5, 0, 111, 255},      // 3.95 and 5.46; 111.1
        {32, 1, 256, 0, 0, 517, 4, 0, 111, 255},      // final fill down to the last edge
        {16, 1, 255, 0, 4, 517, 5, 0, 111, 255},
        {32, 2, 1, 515, 0, 517, 389, 0, 208, 255},  // side by side: 514.99
        {32, 2, 256, 0, 0, 4, 389, 0, 111, 255},
        // 32 steps: dr = db = floor(1 / 32 * 100) = 3, dg = -297, bh = 1215.
        {15, 1, 1, 0, 377, 517, 389, 0, 205, 255},
        {15, 1, 31, 0, 12, 517, 24, 1, 116, 255},  // bottom 24.5 to 24; blue 255.93 held at 255
        {15, 1, 32, 0, 0, 517, 12, 0, 115, 255},   // final fill rounds down
        // 64 steps: dr = db = 1, dg = -149, bh = 607.
        {8, 1, 1, 0, 383, 517, 389, 0, 207, 255},
        {8, 1, 63, 0, 7, 517, 13, 1, 114, 255},
        {8, 1, 64, 0, 0, 517, 7, 0, 114, 255},
        {4, 1, 63, 0, 7, 517, 13, 1, 114, 255},
        {1, 1, 64, 0, 0, 517, 7, 0, 114, 255},  // an odd depth counts as 4
    };
    for (const Band& c : cases) {
        const int steps = StepsForDepth(c.depth).steps;
        const auto bands =
            PlanGradientFill(517, 389, StartColour1, StartColour2, c.direction, steps);
        ASSERT_EQ(bands.size(), static_cast<std::size_t>(steps) + 1) << "depth " << c.depth;
        const GradientBand& b = bands[static_cast<std::size_t>(c.index)];
        EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom}),
                  std::vector<int>({c.left, c.top, c.right, c.bottom}))
            << "depth " << c.depth << " direction " << c.direction << " band " << c.index;
        EXPECT_EQ(b.colour, Rgb(c.red, c.green, c.blue))
            << "depth " << c.depth << " direction " << c.direction << " band " << c.index;
    }
}

TEST(GradientFill, EveryBandAgreesWithTheArithmeticInWords) {
    struct Colours {
        std::uint32_t colour1, colour2;
    };
    const std::vector<Colours> colours = {
        {StartColour1, StartColour2}, {0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000},
        {0x123456, 0xFEDCBA},         {0x000000, 0x020202}, {0x808080, 0x808080},
    };
    const std::vector<std::pair<int, int>> sizes = {{517, 389}, {640, 480}, {1, 1},   {300, 7},
                                                    {7, 300},   {0, 389},   {517, 0}, {0, 0}};
    for (int depth : {32, 16, 15, 8, 4, 1}) {
        const int steps = StepsForDepth(depth).steps;
        for (const Colours& c : colours) {
            for (auto [w, h] : sizes) {
                for (int direction : {1, 2, 0}) {
                    SCOPED_TRACE(testing::Message() << "depth " << depth << ", " << w << "x" << h
                                                    << ", direction " << direction << ", colours "
                                                    << std::hex << c.colour1 << " " << c.colour2);
                    const auto bands =
                        PlanGradientFill(w, h, c.colour1, c.colour2, direction, steps);
                    ExpectSameBands(
                        bands, ReferenceGradient(w, h, c.colour1, c.colour2, direction, steps));
                    // The bands and the final fill cover the client area once.
                    EXPECT_EQ(PaintedArea(bands), static_cast<long long>(w) * h);
                }
            }
        }
    }
}

TEST(GradientFill, HeightZeroPaintsNothing) {
    for (int depth : {32, 15, 8, 3}) {
        const int steps = StepsForDepth(depth).steps;
        const auto bands = PlanGradientFill(517, 0, StartColour1, StartColour2, 1, steps);
        ASSERT_EQ(bands.size(), static_cast<std::size_t>(steps) + 1);
        for (const GradientBand& b : bands) EXPECT_TRUE(b.Empty()) << "depth " << depth;
    }
}

TEST(DropWidth, RequestedWidthInPixels) {
    struct Case {
        const char* what;
        std::optional<double> width;
        ScaleMode mode;
        double widest;
        int items;
        int pixels;
    };
    const std::vector<Case> cases = {
        {"nine items, widest 100 px", std::nullopt, ScaleMode::Pixels, 100, 9, 125},
        {"the same in twips", std::nullopt, ScaleMode::Twips, 1500, 9, 125},
        {"eight items: no room for a scroll bar", std::nullopt, ScaleMode::Pixels, 100, 8, 110},
        {"the empty list at start-up", std::nullopt, ScaleMode::Twips, 0, 0, 10},
        {"a width given in pixels", 240.0, ScaleMode::Pixels, 100, 9, 240},
        {"a width given in twips", 3000.0, ScaleMode::Twips, 0, 0, 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlanDropWidth(c.width, c.mode, c.widest, c.items), c.pixels) << c.what;
    }
}
