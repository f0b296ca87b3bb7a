// The window IDs of --window-id and XSCREENSAVER_WINDOW.
#include "platform/window_id.h"

#include <gtest/gtest.h>

#include <optional>

namespace platform {
namespace {

// The prefix chooses the base: "017" is 1 * 8 + 7 = 15, and "08" fails because 8 is no octal
// digit. Unlike strtoul, signs, blanks and trailing text are refused. The largest ID is
// 4294967295, and "0" is an ID, distinct from no result.
TEST(WindowIdTest, ReadAsStrtoulWithBaseZeroReadsThem) {
    struct Case {
        const char* text;
        std::optional<unsigned long> id;
    };
    const Case cases[] = {
        {"4194311", 4194311},
        {"0x400007", 0x400007},
        {"0X1A", 0x1A},
        {"017", 15},
        {"0", 0},
        {"4294967295", 4294967295ul},
        {"0xffffffff", 0xffffffff},
        {"4294967296", {}},
        {"0x100000000", {}},
        {"", {}},
        {"abc", {}},
        {"-1", {}},
        {"+1", {}},
        {" 1", {}},
        {"1 ", {}},
        {"0x", {}},
        {"12abc", {}},
        {"08", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseWindowId(c.text), c.id) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace platform
