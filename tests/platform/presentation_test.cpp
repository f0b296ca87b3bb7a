#include "platform/presentation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "platform/text_render.h"

namespace platform {
namespace {

TEST(FourByThreeRectTest, LetterboxesAndPillarboxesCentred) {
    struct Case {
        int width, height;
        DisplayRect rect;
    };
    // Worked out by hand: the 4:3 side is the other side times 4/3 (or 3/4), rounded, and
    // the borders split what is left, the odd pixel going to the right or bottom border.
    const Case cases[] = {
        {1280, 960, {0, 0, 1280, 960}},      // exactly 4:3
        {640, 480, {0, 0, 640, 480}},        //
        {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
        {2560, 1440, {320, 0, 1920, 1440}},  //
        {1280, 800, {106, 0, 1067, 800}},    // 1066.67 rounds up; 213 left over, 106 + 107
        {1000, 500, {166, 0, 667, 500}},     // 666.67 rounds up
        {800, 800, {0, 100, 800, 600}},      // tall: bars above and below
        {1001, 1000, {0, 124, 1001, 751}},   // 750.75 rounds up
        {1002, 1000, {0, 124, 1002, 752}},   // 751.5 rounds up
        {3, 1, {1, 0, 1, 1}},                // 1.33 rounds down
        {1, 1, {0, 0, 1, 1}},                // 0.75 rounds up
        {0, 480, {0, 0, 0, 0}},              // minimised: nothing to draw
        {640, 0, {0, 0, 0, 0}},
        {-5, 100, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FourByThreeRect(c.width, c.height), c.rect) << c.width << " x " << c.height;
    }
}

TEST(FourByThreeRectTest, EveryOutputSizeGetsTheLargestCentredFourByThree) {
    for (int width = 1; width <= 300; ++width) {
        for (int height = 1; height <= 300; ++height) {
            const DisplayRect r = FourByThreeRect(width, height);
            SCOPED_TRACE(::testing::Message() << width << " x " << height);
            ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= width && r.y + r.height <= height);
            // One side fills the output: the largest that fits.
            ASSERT_TRUE(r.width == width || r.height == height);
            // Centred: the two borders of a side differ by one pixel at most.
            ASSERT_LE(std::abs((width - r.width - r.x) - r.x), 1);
            ASSERT_LE(std::abs((height - r.height - r.y) - r.y), 1);
            // 4:3 to within the rounding of one side to the nearest pixel.
            // (When both sides fill, as at 2 x 2, either rounding may be the one taken.)
            const bool width_rounded =
                r.height == height && std::abs(3 * r.width - 4 * height) <= 1;
            const bool height_rounded = r.width == width && std::abs(4 * r.height - 3 * width) <= 2;
            ASSERT_TRUE(width_rounded || height_rounded);
        }
    }
}

TEST(PixelLookupTest, WidensEachIntensityIntoItsPlaceOfThePixel) {
    Registers registers{};
    registers[1] = {63, 0, 0};
    registers[2] = {0, 63, 0};
    registers[3] = {0, 0, 63};
    registers[4] = {32, 16, 1};  // 129.5, 64.8, 4.05 of 255: 130, 65, 4
    registers[255] = {63, 63, 63};

    const PixelLookup xrgb = BuildPixelLookup(registers, PixelLayout{16, 8, 0, 0xFF000000u});
    EXPECT_EQ(xrgb[0], 0xFF000000u);
    EXPECT_EQ(xrgb[1], 0xFFFF0000u);
    EXPECT_EQ(xrgb[2], 0xFF00FF00u);
    EXPECT_EQ(xrgb[3], 0xFF0000FFu);
    EXPECT_EQ(xrgb[4], 0xFF824104u);
    EXPECT_EQ(xrgb[255], 0xFFFFFFFFu);
    EXPECT_EQ(xrgb[100], 0xFF000000u);

    const PixelLookup abgr_no_alpha = BuildPixelLookup(registers, PixelLayout{0, 8, 16, 0});
    EXPECT_EQ(abgr_no_alpha[1], 0x000000FFu);
    EXPECT_EQ(abgr_no_alpha[4], 0x00044182u);

    const PixelLookup rgba = BuildPixelLookup(registers, PixelLayout{24, 16, 8, 0x000000FFu});
    EXPECT_EQ(rgba[3], 0x0000FFFFu);
    EXPECT_EQ(rgba[4], 0x824104FFu);
}

TEST(ConvertToPixelsTest, WritesEveryRowThroughTheLookupAndLeavesThePaddingAlone) {
    const std::uint8_t indices[] = {0, 1,   2,  //
                                    3, 255, 0};
    PixelLookup lookup{};
    for (int i = 0; i < kRegisterCount; ++i) lookup[i] = 0x01000000u * i + 0x00ABCDu;
    Registers registers{};
    const IndexedView view{indices, 3, 2, &registers};
    constexpr std::uint32_t kPadding = 0xDEADBEEFu;
    std::vector<std::uint32_t> pixels(2 * 5, kPadding);  // rows of 5 pixels' room for 3
    ConvertToPixels(view, lookup, pixels.data(), 5 * 4);
    const std::vector<std::uint32_t> expected = {
        lookup[0], lookup[1],   lookup[2], kPadding, kPadding,  //
        lookup[3], lookup[255], lookup[0], kPadding, kPadding,
    };
    EXPECT_EQ(pixels, expected);
}

TEST(ShownStateTest, SeesEveryChangeOfPictureRegistersOrSize) {
    std::vector<std::uint8_t> picture(cs::kScreenBytes, 7);
    Registers registers{};
    const IndexedView view{picture.data(), cs::kScreenWidth, cs::kScreenHeight, &registers};
    ShownState shown;
    EXPECT_FALSE(shown.SameAs(view));  // nothing shown yet
    shown.Remember(view);
    EXPECT_TRUE(shown.SameAs(view));

    picture[cs::kScreenBytes - 1] = 8;  // the last byte
    EXPECT_FALSE(shown.SameAs(view));
    shown.Remember(view);
    registers[200].blue = 1;
    EXPECT_FALSE(shown.SameAs(view));
    shown.Remember(view);
    EXPECT_TRUE(shown.SameAs(view));

    // The same bytes seen as another shape are another picture.
    const IndexedView other_shape{picture.data(), cs::kScreenHeight, cs::kScreenWidth, &registers};
    EXPECT_FALSE(shown.SameAs(other_shape));

    shown.Forget();  // exposed or resized: drawn again though unchanged
    EXPECT_FALSE(shown.SameAs(view));
}

// The text mode's presentation: the rendered cells, then the registers' colours. A register
// change alone recolours the text already on the screen.
TEST(TextPresentationTest, ARegisterChangeRecoloursTheTextAlreadyShown) {
    HeadlessMachine m;
    m.SetTextMode();
    m.SetTextColour(9);  // through register 57
    m.Write("█");
    m.SetTextColour(8);  // through register 56
    m.Write("█");
    m.ColourRegisters()[57] = {63, 0, 0};
    m.ColourRegisters()[56] = {0, 0, 63};
    const PixelLayout layout{16, 8, 0, 0xFF000000u};
    const ShownPicture text = RenderTextScreen(m.Text(), m.RegisterValues());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(text.width) * text.height);
    const auto pixel = [&](int x, int y) { return pixels[y * text.width + x]; };

    ConvertToPixels({text.indices.data(), text.width, text.height, &m.RegisterValues()},
                    BuildPixelLookup(m.RegisterValues(), layout), pixels.data(), text.width * 4);
    EXPECT_EQ(pixel(4, 8), 0xFFFF0000u);       // first cell, text colour 9
    EXPECT_EQ(pixel(8 + 4, 8), 0xFF0000FFu);   // second cell, text colour 8
    EXPECT_EQ(pixel(16 + 4, 8), 0xFF000000u);  // background: register 0, black

    m.ColourRegisters()[57] = {0, 63, 0};
    ConvertToPixels({text.indices.data(), text.width, text.height, &m.RegisterValues()},
                    BuildPixelLookup(m.RegisterValues(), layout), pixels.data(), text.width * 4);
    EXPECT_EQ(pixel(4, 8), 0xFF00FF00u);
    EXPECT_EQ(pixel(8 + 4, 8), 0xFF0000FFu);
}

}  // namespace
}  // namespace platform
