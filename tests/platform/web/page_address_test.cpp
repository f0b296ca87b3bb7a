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
    };
    for (const Case& c : cases) EXPECT_EQ(ArgumentsOfQuery(c.query), c.arguments) << c.query;
}

}  // namespace
}  // namespace platform
