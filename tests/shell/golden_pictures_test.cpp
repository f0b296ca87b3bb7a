// The program's pictures against golden indexed PNGs in tests/golden: a field as computed
// (from the independent evaluation of tools/reference_fields), a mirror frame and the
// configuration screen (written once by the commands below and checked by eye; see
// CONTRIBUTING.md). The program writes what it shows with --png into the build folder; a
// picture that differs stays there, its path in the failure message, to be looked at beside
// the expected one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

#include "run_command.h"
#include "shell/indexed_png.h"

namespace cs {
namespace {

struct GoldenCase {
    const char* name;       // tests/golden/NAME.png
    const char* arguments;  // of the headless run that shows the picture last
    bool palette_counts;    // false: the golden holds the indices only (a grey ramp palette)
};

const GoldenCase kCases[] = {
    // The field as computed: mode 9 shows it whole and unmirrored, without static.
    {"field-pattern11", "Mirror:9 Static:0 Pattern:11 --headless --frames 1", false},
    // A frame of a figure over the field in the background, with the Bars palette shifted.
    {"frame-mirror6-medium", "Mirror:6 Res:Medium Palette:Bars --headless --seed 7 --frames 30",
     true},
    // The configuration screen after stepping some settings, the run ending on it.
    {"configuration-screen", "--headless --seed 5 --keys 'O29]xxxxx'", true},
};

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Describe(const testing::IndexedPicture& p) {
    std::ostringstream s;
    s << p.width << " x " << p.height << ", " << p.palette.size() << " palette entries";
    return s.str();
}

class GoldenPicturesTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenPicturesTest, ShowsExactlyTheGoldenPicture) {
    const GoldenCase& c = GetParam();
    const std::string expected_path =
        std::string(CHROMASWIRLER_SOURCE_DIR) + "/tests/golden/" + c.name + ".png";
    std::filesystem::create_directories(CHROMASWIRLER_GOLDEN_ACTUAL_DIR);
    const std::string actual_path =
        std::string(CHROMASWIRLER_GOLDEN_ACTUAL_DIR) + "/" + c.name + ".png";
    std::remove(actual_path.c_str());

    const auto run = testing::RunCommand(testing::Binary() + " " + c.arguments +
                                         " Quotes:Off --png " + actual_path);
    ASSERT_EQ(run.exit_code, 0) << run.err;

    const auto expected = testing::ReadIndexedPicture(expected_path);
    ASSERT_TRUE(expected) << "cannot read " << expected_path;
    const auto actual = testing::ReadIndexedPicture(actual_path);
    ASSERT_TRUE(actual) << "the program wrote no indexed PNG to " << actual_path;

    const std::string where = "\n  expected: " + expected_path + "\n  actual:   " + actual_path;
    ASSERT_EQ(actual->width, expected->width) << Describe(*actual) << where;
    ASSERT_EQ(actual->height, expected->height) << Describe(*actual) << where;

    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < actual->height; ++y) {
        for (int x = 0; x < actual->width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * actual->width + x;
            if (actual->pixels[i] != expected->pixels[i] && ++differing <= 5) {
                first << " (" << x << ", " << y << "): " << int(actual->pixels[i]) << " not "
                      << int(expected->pixels[i]) << ";";
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels differ, the first:" << first.str() << where;

    if (c.palette_counts) {
        ASSERT_EQ(actual->palette.size(), expected->palette.size()) << where;
        int colours = 0;
        for (std::size_t i = 0; i < actual->palette.size(); ++i) {
            if (actual->palette[i] != expected->palette[i] && ++colours <= 3) {
                ADD_FAILURE() << "palette entry " << i << " differs" << where;
            }
        }
        EXPECT_EQ(colours, 0) << "palette entries differ" << where;
    }

    if (!HasFailure()) std::remove(actual_path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenPicturesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace cs
