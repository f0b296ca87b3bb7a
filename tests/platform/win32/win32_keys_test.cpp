#include "platform/win32/win32_keys.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace platform {
namespace {

std::string Key(char scan_code) {
    return std::string(1, '\0') + scan_code;
}

TEST(Win32KeysTest, KeysThatTypeNoTextGiveThePcCharacters) {
    struct Case {
        unsigned key;
        std::string characters;
    };
    const Case cases[] = {
        {VK_RETURN, "\r"},     {VK_ESCAPE, "\x1b"},   {VK_BACK, "\b"},       {VK_TAB, "\t"},
        {VK_UP, Key('H')},     {VK_DOWN, Key('P')},   {VK_LEFT, Key('K')},   {VK_RIGHT, Key('M')},
        {VK_HOME, Key('G')},   {VK_END, Key('O')},    {VK_PRIOR, Key('I')},  {VK_NEXT, Key('Q')},
        {VK_INSERT, Key('R')}, {VK_DELETE, Key('S')}, {VK_F1, Key(0x3B)},    {VK_F5, Key(0x3F)},
        {VK_F10, Key(0x44)},   {VK_F11, Key('\x85')}, {VK_F12, Key('\x86')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(PcCharactersOfVirtualKey(c.key)), c.characters) << c.key;
    }
    // Keys whose text comes as characters, and keys the PC's programs never saw.
    for (unsigned key : {unsigned{'A'}, unsigned{'1'}, unsigned{VK_SPACE}, unsigned{VK_SHIFT},
                         unsigned{VK_NUMPAD8}, unsigned{VK_LWIN}}) {
        EXPECT_TRUE(PcCharactersOfVirtualKey(key).empty()) << key;
    }
}

TEST(Win32KeysTest, CharactersArePrintableAndInThePcCharacterSet) {
    CharacterInput input;
    EXPECT_EQ(input.Take(u'a'), "a");
    EXPECT_EQ(input.Take(u' '), " ");
    EXPECT_EQ(input.Take(u'\u00e9'), "\x82");  // é in code page 437
    EXPECT_EQ(input.Take(u'\u2550'), "\xCD");  // ═
    EXPECT_EQ(input.Take(u'\r'), "");          // Enter comes from its key
    EXPECT_EQ(input.Take(u'\x03'), "");        // Ctrl+C types nothing
    EXPECT_EQ(input.Take(u'\x7f'), "");        // nor Ctrl+Backspace
    EXPECT_EQ(input.Take(u'\u20ac'), "");      // € is not in the set
    // A surrogate pair is one character (here one the set lacks), and a low surrogate
    // alone is nothing.
    EXPECT_EQ(input.Take(u'\xD83D'), "");
    EXPECT_EQ(input.Take(u'\xDE00'), "");
    EXPECT_EQ(input.Take(u'\xDE00'), "");
    EXPECT_EQ(input.Take(u'b'), "b");
}

}  // namespace
}  // namespace platform
