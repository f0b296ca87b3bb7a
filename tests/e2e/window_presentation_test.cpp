// The window's pixels, exactly: where the picture is scaled on the processor, every pixel of
// the window is the colour of the picture pixel under its centre, through the registers, and
// every pixel outside the largest centred 4:3 rectangle is black, at the window's first size,
// full screen, and after resizes that move the borders from the sides to above and below.
//
// Mirror mode 9 at one frame a second: the colour indices are the pattern's field in every
// frame, and the registers stand still for nearly a second, time enough to read the window
// and press the space bar; the export then gives the registers the window showed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "e2e/window_pictures.h"
#include "e2e/x_session.h"
#include "export/png_compressed.h"
#include "platform/presentation.h"

namespace cs::e2e {
namespace {

// The picture pixel under the centre of window pixel t of a rectangle `target` wide: the
// plain definition, in extended reals.
int SourceUnder(int t, int source, int target) {
    return static_cast<int>(std::floor((t + 0.5L) * source / target));
}

std::uint32_t Rgb(const platform::Colour& c) {
    return (std::uint32_t{platform::WidenIntensity(c.red)} << 16) |
           (std::uint32_t{platform::WidenIntensity(c.green)} << 8) |
           platform::WidenIntensity(c.blue);
}

// What a window of the screenshot's size must show of the picture.
Screenshot Expected(const platform::ShownPicture& picture, int width, int height) {
    Screenshot shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.assign(static_cast<std::size_t>(width) * height, 0);
    const platform::DisplayRect rect = platform::FourByThreeRect(width, height);
    for (int y = 0; y < rect.height; ++y) {
        const int sy = SourceUnder(y, picture.height, rect.height);
        for (int x = 0; x < rect.width; ++x) {
            const int sx = SourceUnder(x, picture.width, rect.width);
            const std::uint8_t index =
                picture.indices[static_cast<std::size_t>(sy) * picture.width + sx];
            shot.rgb[static_cast<std::size_t>(rect.y + y) * width + rect.x + x] =
                Rgb(picture.registers[index]);
        }
    }
    return shot;
}

struct Case {
    const char* name;
    bool full_screen;
    std::vector<std::pair<int, int>> resizes;  // in order; the last is the size compared
    int width, height;                         // the window's size at the comparison
};

class WindowPresentationTest : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            ASSERT_TRUE(OnPath(tool)) << tool << " is not installed (scripts/deps.sh test)";
        }
        std::string error;
        ASSERT_TRUE(screen_.Start(error)) << error;
    }
    VirtualScreen screen_;
};

TEST_P(WindowPresentationTest, EveryPixelIsThePictureScaledOrBlack) {
    const Case& c = GetParam();
    const platform::ShownPicture field = FieldOfPattern("Pattern:3");
    ASSERT_FALSE(HasFailure());
    const std::string png = TemporaryPath("exact.png");
    std::vector<std::string> arguments = {"--renderer", "surface",   "Quotes:Off", "Timer:59",
                                          "--seed",     "5",         "--fps",      "1",
                                          "Mirror:9",   "Pattern:3", "--png",      png};
    if (!c.full_screen) arguments.push_back("--window");
    ProgramRun run(screen_, arguments);
    ASSERT_TRUE(run.Started()) << run.StartError();
    ASSERT_NE(run.WaitForWindow(), 0u) << "no window came; stderr: " << run.Err();
    for (const auto& size : c.resizes) {
        // Named copies, not a structured binding: clang 14 cannot capture those in a lambda.
        const auto width = size.first, height = size.second;
        ASSERT_TRUE(run.Resize(width, height));
        // The picture at the new size, before the next size comes.
        run.CaptureUntil([&](const Screenshot& s) {
            return s.width == width && s.height == height &&
                   ShowsIndices(PictureInWindow(s, 320, 200), field);
        });
    }
    const auto showing_the_field = [&](const Screenshot& s) {
        return s.width == c.width && s.height == c.height &&
               ShowsIndices(PictureInWindow(s, 320, 200), field);
    };
    std::optional<Screenshot> last = run.CaptureUntil(showing_the_field);
    ASSERT_TRUE(last && showing_the_field(*last))
        << "the window never showed the pattern at " << c.width << " x " << c.height;
    // Catch the next frame as it appears and read it once its refresh is surely over.
    const std::optional<Screenshot> next =
        run.CaptureUntil([&](const Screenshot& s) { return s != *last; });
    ASSERT_TRUE(next && *next != *last) << "no new frame came";
    std::this_thread::sleep_for(100ms);
    const std::optional<Screenshot> shown = run.Capture();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(run.Press("space"));
    const auto status = run.Process().WaitForExit(5000ms);
    ASSERT_TRUE(status && status->exited && status->code == 0);

    platform::ShownPicture exported;
    std::string error;
    ASSERT_TRUE(cs::ReadIndexedPng(png, exported, error)) << error;
    std::remove(png.c_str());
    ASSERT_EQ(exported.indices, field.indices);
    const Screenshot expected = Expected(exported, shown->width, shown->height);
    long wrong = 0;
    for (int y = 0; y < shown->height; ++y) {
        for (int x = 0; x < shown->width; ++x) {
            if (shown->At(x, y) != expected.At(x, y) && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << shown->At(x, y) << ", not " << expected.At(x, y) << std::dec;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << shown->width << " x " << shown->height << " pixels";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowPresentationTest,
    ::testing::Values(
        // The first window on the 1024 x 768 screen: twice the picture's width, 2.4 times
        // its height.
        Case{"FirstWindowTwiceTheWidth", false, {}, 640, 480},
        // Full screen on a server without a window manager: the whole 1024 x 768 screen.
        Case{"FullScreen", true, {}, 1024, 768},
        // 933 x 700 (2.92 and 3.5 times) with borders left and right, then 700 x 525 with
        // borders above and below: what was picture before must now be black.
        Case{"ResizedFractionalBordersMoved", false, {{1000, 700}, {700, 760}}, 700, 760}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cs::e2e
