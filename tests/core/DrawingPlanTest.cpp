#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model/DrawingPlan.h"

namespace {

// The colours the window paints its background with at start-up.
constexpr std::uint32_t StartColour1 = 0x00FF7000;
constexpr std::uint32_t StartColour2 = 0x00FFD000;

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

// Worked by hand for other colours, sizes and directions at 64 steps
// (depth 8) and 256 steps. Colours are &H00BBGGRR: 0x123456 is red 86,
// green 52, blue 18; 0xFEDCBA is red 186, green 220, blue 254.
TEST(GradientFill, OtherColoursAndSizesWorkedByHand) {
    struct Band {
        const char* what;
        int width, height;
        std::uint32_t colour1, colour2;
        int direction, depth;
        int index;  // steps: the final fill
        int left, top, right, bottom;
        int red, green, blue;
    };
    const std::vector<Band> cases = {
        // Black from white, 640 x 480: d = floor(-254 / 64 * 100) = -397 per
        // channel, starting at 25500; bh = floor(480 / 64 * 100) = 750.
        {"black from white", 640, 480, 0x000000, 0xFFFFFF, 1, 8, 0, 0, 480, 640, 480, 255, 255,
         255},
        // top 480 - 7.5 = 472.5 goes to 472; 25103 is 251.03.
        {"black from white", 640, 480, 0x000000, 0xFFFFFF, 1, 8, 1, 0, 472, 640, 480, 251, 251,
         251},
        // top 480 - 472.5 = 7.5 goes to 8, bottom 480 - 465 = 15; 25500 - 25011 = 489.
        {"black from white", 640, 480, 0x000000, 0xFFFFFF, 1, 8, 63, 0, 8, 640, 15, 5, 5, 5},
        {"black from white", 640, 480, 0x000000, 0xFFFFFF, 1, 8, 64, 0, 0, 640, 8, 4, 4, 4},
        // White from black: d = floor(256 / 64 * 100) = 400; 63 steps make 25200.
        {"white from black", 640, 480, 0xFFFFFF, 0x000000, 1, 8, 63, 0, 8, 640, 15, 252, 252, 252},
        {"white from black", 640, 480, 0xFFFFFF, 0x000000, 1, 8, 64, 0, 0, 640, 8, 252, 252, 252},
        // Side by side, 300 x 7: bw = floor(300 / 64 * 100) = 468. dr =
        // floor(-99 / 64 * 100) = -155, dg = floor(-167 / 64 * 100) = -261,
        // db = floor(-235 / 64 * 100) = -368.
        // left 300 - 4.68 = 295.32; 18445, 21739, 25032.
        {"mixed, side by side", 300, 7, 0x123456, 0xFEDCBA, 2, 8, 1, 295, 0, 300, 7, 184, 217, 250},
        // left 300 - 294.84 = 5.16, right 300 - 290.16 = 9.84; 8835, 5557, 2216.
        {"mixed, side by side", 300, 7, 0x123456, 0xFEDCBA, 2, 8, 63, 5, 0, 10, 7, 88, 56, 22},
        {"mixed, side by side", 300, 7, 0x123456, 0xFEDCBA, 2, 8, 64, 0, 0, 5, 7, 88, 55, 22},
        // Any direction but 1 is side by side.
        {"mixed, direction 0", 300, 7, 0x123456, 0xFEDCBA, 0, 8, 63, 5, 0, 10, 7, 88, 56, 22},
        // One pixel at 256 steps: bh = floor(1 / 256 * 100) = 0, so every
        // band is empty at the bottom edge and the final fill paints it all;
        // green 20800 - 38 * 255 = 11110.
        {"one pixel", 1, 1, StartColour1, StartColour2, 1, 32, 0, 0, 1, 1, 1, 0, 208, 255},
        {"one pixel", 1, 1, StartColour1, StartColour2, 1, 32, 255, 0, 1, 1, 1, 0, 111, 255},
        {"one pixel", 1, 1, StartColour1, StartColour2, 1, 32, 256, 0, 0, 1, 1, 0, 111, 255},
    };
    for (const Band& c : cases) {
        const int steps = StepsForDepth(c.depth).steps;
        const auto bands =
            PlanGradientFill(c.width, c.height, c.colour1, c.colour2, c.direction, steps);
        ASSERT_EQ(bands.size(), static_cast<std::size_t>(steps) + 1) << c.what;
        const GradientBand& b = bands[static_cast<std::size_t>(c.index)];
        EXPECT_EQ(std::vector<int>({b.left, b.top, b.right, b.bottom}),
                  std::vector<int>({c.left, c.top, c.right, c.bottom}))
            << c.what << ", band " << c.index;
        EXPECT_EQ(b.colour, Rgb(c.red, c.green, c.blue)) << c.what << ", band " << c.index;
    }
}

TEST(GradientFill, TheBandsAndTheFinalFillCoverTheClientAreaOnce) {
    const std::vector<std::pair<int, int>> sizes = {{517, 389}, {640, 480}, {1, 1},   {300, 7},
                                                    {7, 300},   {0, 389},   {517, 0}, {0, 0}};
    for (int depth : {32, 15, 8}) {
        const int steps = StepsForDepth(depth).steps;
        for (auto [w, h] : sizes) {
            for (int direction : {1, 2}) {
                const auto bands =
                    PlanGradientFill(w, h, StartColour1, StartColour2, direction, steps);
                EXPECT_EQ(PaintedArea(bands), static_cast<long long>(w) * h)
                    << "depth " << depth << ", " << w << "x" << h << ", direction " << direction;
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
