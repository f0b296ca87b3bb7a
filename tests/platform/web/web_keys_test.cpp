#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

using namespace std::string_literals;

TEST(WebKeys, KeyNamesGiveThePcCharacters) {
    struct Case {
        const char* key;
        std::string characters;
    };
    const Case cases[] = {
        {"o", "o"},
        {"O", "O"},
        {" ", " "},
        {"[", "["},
        {"\"", "\""},
        {"~", "~"},
        {"Enter", "\r"},
        {"Escape", "\x1b"},
        {"Backspace", "\b"},
        {"Tab", "\t"},
        {"ArrowUp", "\0H"s},
        {"ArrowDown", "\0P"s},
        {"ArrowLeft", "\0K"s},
        {"ArrowRight", "\0M"s},
        {"Home", "\0G"s},
        {"End", "\0O"s},
        {"PageUp", "\0I"s},
        {"PageDown", "\0Q"s},
        {"Insert", "\0R"s},
        {"Delete", "\0S"s},
        {"F1", "\0\x3B"s},
        {"F10", "\0\x44"s},
        {"F11", "\0\x85"s},
        {"F12", "\0\x86"s},
        // Keys that deliver nothing: modifiers alone, dead keys, what the PC could not type.
        {"Shift", ""},
        {"Control", ""},
        {"Dead", ""},
        {"Unidentified", ""},
        {"\x7f", ""},
        {"\xe2\x82\xac", ""},  // the euro sign
        // Other characters of the PC's character set as their code there: e acute, sharp s.
        {"\xc3\xa9", "\x82"},
        {"\xc3\x9f", "\xe1"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PcCharactersOfKeyName(c.key), c.characters) << c.key;
}

TEST(WebKeys, FSwitchesFullScreen) {
    EXPECT_TRUE(IsFullScreenKey("f"));
    EXPECT_TRUE(IsFullScreenKey("F"));
    EXPECT_FALSE(IsFullScreenKey("F1"));
    EXPECT_FALSE(IsFullScreenKey("g"));
}

}  // namespace
}  // namespace platform
