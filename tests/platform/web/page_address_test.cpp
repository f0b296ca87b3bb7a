#include "platform/web/page_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Arguments = std::vector<std::string>;

TEST(PageAddress, QueryBecomesKeywordOptionsAndFlags) {
    struct Case {
        const char* query;
        Arguments arguments;
    };
    const Case cases[] = {
        {"", {}},
        {"?", {}},
        {"?Mirror=4&Palette=Bars&Timer=2&Pattern=27",
         {"Mirror:4", "Palette:Bars", "Timer:2", "Pattern:27"}},
        {"?seed=3&fps=30&Static=9", {"--seed", "3", "--fps", "30", "Static:9"}},
        // Percent-decoding and '+' as a blank; a bad escape stays as written.
        {"?Palette=%42ars&Res=Hi+gh&Quotes=%4", {"Palette:Bars", "Res:Hi gh", "Quotes:%4"}},
        // No value: the keyword with nothing after it, which its reading refuses.
        {"?Mirror&&Delay=", {"Mirror:", "Delay:"}},
        // Names are taken as they are (case matters, as on the command line) ...
        {"?mirror=4", {"mirror:4"}},
        // ... but never as flags of the native program.
        {"?--headless=1&-x=2&%2D%2Dkeys=q&Mirror=2", {"Mirror:2"}},
        // The form of the page's recordings is the page's, whatever its value.
        {"?record=mp4&Mirror=2&record=x&record", {"Mirror:2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ArgumentsOfQuery(c.query), c.arguments) << c.query;
}

TEST(PageAddress, WrongSeedAndFpsAreSaidInTheAddressWords) {
    const std::string seed = "seed must be a whole number from 0 to 18446744073709551615";
    const std::string fps = "fps must be a whole number from 0 to 1000 (0 = as fast as it goes)";
    const std::string record = "record must be gif, webp or mp4 (the form of a recording)";
    struct Case {
        const char* query;
        Arguments errors;
    };
    const Case cases[] = {
        {"?seed=0&fps=0", {}},
        {"?seed=18446744073709551615&fps=1000", {}},
        {"?Mirror=0&Delay=abc", {}},  // the keyword options' own messages say those
        {"?seed=18446744073709551616", {seed}},
        {"?seed=abc", {seed}},
        {"?seed=", {seed}},
        {"?seed", {seed}},
        {"?seed=-1", {seed}},
        {"?seed=+1", {seed}},
        {"?seed=1.0", {seed}},
        {"?seed=%201", {seed}},
        {"?fps=1001", {fps}},
        {"?fps=30fps", {fps}},
        // One line for each wrong one, in the query's order, also when a name comes twice.
        {"?fps=x&seed=3&seed=y&fps=2", {fps, seed}},
        {"?seed=y&fps=x&seed=z", {seed, fps, seed}},
        // Names are matched as written, as the keyword options are: Seed is no flag.
        {"?Seed=abc&FPS=x", {}},
        {"?record=webp&record=mp4&record=gif", {}},
        {"?record=png", {record}},
        {"?record=GIF", {record}},
        {"?record=WebP", {record}},
        {"?record=", {record}},
        {"?seed=x&record=mp4s", {seed, record}},
    };
    for (const Case& c : cases) EXPECT_EQ(FlagErrorsOfQuery(c.query), c.errors) << c.query;
}

}  // namespace
}  // namespace platform
