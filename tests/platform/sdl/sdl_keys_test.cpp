/*
 * Checks how SDL's key codes and text input become the characters a PC keyboard delivered, and
 * which press toggles full screen. PcCharactersOfKey answers for the keys that type no text, and
 * PcCharactersOfText turns UTF-8 text input into bytes of the PC's character set. The tests hold
 * the two ways apart: a printable key must give nothing as a key, or its character would arrive
 * twice. The cases share no state and open no window.
 */
#include "platform/sdl/sdl_keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// The zero is added by count because a literal "\0H" turned into a std::string ends at its zero
// and would be empty. Key('H') is two bytes, 0x00 and 0x48.
std::string Key(char scan_code) {
    return std::string(1, '\0') + scan_code;
}

TEST(SdlKeysTest, KeysThatTypeNoTextGiveThePcCharacters) {
    struct Case {
        SDL_Keycode key;
        std::string characters;
    };
    const Case cases[] = {
        {SDLK_RETURN, "\r"},       {SDLK_KP_ENTER, "\r"},   {SDLK_ESCAPE, "\x1b"},
        {SDLK_BACKSPACE, "\b"},    {SDLK_TAB, "\t"},        {SDLK_UP, Key('H')},
        {SDLK_DOWN, Key('P')},     {SDLK_LEFT, Key('K')},   {SDLK_RIGHT, Key('M')},
        {SDLK_HOME, Key('G')},     {SDLK_END, Key('O')},    {SDLK_PAGEUP, Key('I')},
        {SDLK_PAGEDOWN, Key('Q')}, {SDLK_INSERT, Key('R')}, {SDLK_DELETE, Key('S')},
        {SDLK_F1, Key(0x3B)},      {SDLK_F2, Key(0x3C)},    {SDLK_F3, Key(0x3D)},
        {SDLK_F4, Key(0x3E)},      {SDLK_F5, Key(0x3F)},    {SDLK_F6, Key(0x40)},
        {SDLK_F7, Key(0x41)},      {SDLK_F8, Key(0x42)},    {SDLK_F9, Key(0x43)},
        {SDLK_F10, Key(0x44)},     {SDLK_F11, Key('\x85')}, {SDLK_F12, Key('\x86')},
    };
    for (const Case& c : cases) {
        // Shift, Ctrl and Num Lock do not change these keys.
        for (const std::uint16_t modifiers : {KMOD_NONE, KMOD_LSHIFT, KMOD_NUM, KMOD_RCTRL}) {
            EXPECT_EQ(PcCharactersOfKey(c.key, modifiers), c.characters)
                << SDL_GetKeyName(c.key) << " with modifiers " << modifiers;
        }
    }
}

TEST(SdlKeysTest, TheKeypadIsACursorPadWithoutNumLockAndTypesDigitsWithIt) {
    struct Case {
        SDL_Keycode key;
        std::string characters;  // without Num Lock
    };
    const Case cases[] = {
        {SDLK_KP_8, Key('H')},      {SDLK_KP_2, Key('P')}, {SDLK_KP_4, Key('K')},
        {SDLK_KP_6, Key('M')},      {SDLK_KP_7, Key('G')}, {SDLK_KP_1, Key('O')},
        {SDLK_KP_9, Key('I')},      {SDLK_KP_3, Key('Q')}, {SDLK_KP_0, Key('R')},
        {SDLK_KP_PERIOD, Key('S')},
    };
    for (const Case& c : cases) {
        // The key code is the same with and without Num Lock, so the modifiers alone decide:
        // SDLK_KP_8 under KMOD_NONE gives Key('H'), just as SDLK_UP does.
        EXPECT_EQ(PcCharactersOfKey(c.key, KMOD_NONE), c.characters) << SDL_GetKeyName(c.key);
        // With Num Lock on the digit comes as text input; the key itself gives nothing.
        EXPECT_EQ(PcCharactersOfKey(c.key, KMOD_NUM), "") << SDL_GetKeyName(c.key);
    }
}

TEST(SdlKeysTest, PrintableKeysAndModifiersAloneGiveNothingAsKeys) {
    // Their characters come as text input, with the layout and Shift applied.
    for (const SDL_Keycode key : {SDLK_a, SDLK_1, SDLK_SPACE, SDLK_MINUS, SDLK_LSHIFT, SDLK_LALT,
                                  SDLK_CAPSLOCK, SDLK_KP_PLUS, SDLK_KP_5}) {
        // The keypad's 5 has no cursor meaning here, so unlike its neighbours it gives nothing
        // even without Num Lock.
        EXPECT_EQ(PcCharactersOfKey(key, KMOD_NONE), "") << SDL_GetKeyName(key);
        EXPECT_EQ(PcCharactersOfKey(key, KMOD_SHIFT), "") << SDL_GetKeyName(key);
    }
}

TEST(SdlKeysTest, AltEnterTogglesFullScreenAndNothingElseDoes) {
    EXPECT_TRUE(IsFullScreenToggle(SDLK_RETURN, KMOD_LALT));
    // Num Lock arrives as one more bit beside Alt, so Alt has to be picked out by its bits;
    // comparing the whole value would fail here.
    EXPECT_TRUE(IsFullScreenToggle(SDLK_RETURN, KMOD_RALT | KMOD_NUM));
    EXPECT_TRUE(IsFullScreenToggle(SDLK_KP_ENTER, KMOD_LALT));
    EXPECT_FALSE(IsFullScreenToggle(SDLK_RETURN, KMOD_NONE));
    EXPECT_FALSE(IsFullScreenToggle(SDLK_RETURN, KMOD_LCTRL | KMOD_LSHIFT));
    EXPECT_FALSE(IsFullScreenToggle(SDLK_a, KMOD_LALT));
    EXPECT_FALSE(IsFullScreenToggle(SDLK_F4, KMOD_LALT));
}

TEST(SdlKeysTest, TextInputGivesOneCharacterAPressInThePcCharacterSet) {
    struct Case {
        const char* utf8;
        std::string characters;
    };
    // Of the last rows, \xC3 is a lead byte without its continuation and \x80 a continuation
    // without a lead, while \x7F is well-formed but a control character.
    const Case cases[] = {
        {"!", "!"},  // Shift+1 on a US layout
        {"a", "a"},
        {"Z", "Z"},
        {" ", " "},
        {"~", "~"},
        {"\"", "\""},
        {"ab", "ab"},  // two characters at once, two presses
        // Code page 437, the PC's own characters above 127.
        {"Ç", "\x80"},
        {"ü", "\x81"},
        {"é", "\x82"},
        {"ä", "\x84"},
        {"ö", "\x94"},
        {"Ü", "\x9A"},
        {"£", "\x9C"},
        {"ñ", "\xA4"},
        {"½", "\xAB"},
        {"ß", "\xE1"},
        {"µ", "\xE6"},
        {"°", "\xF8"},
        {"xé", "x\x82"},
        // Characters the PC could not type, and malformed text, give nothing.
        {"€", ""},
        {"ő", ""},
        {"漢", ""},
        {"\xFF", ""},
        {"\xC3", ""},
        {"\x80", ""},
        {"\x7F", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Lengths differ between the two sides: "xé" goes in as the three bytes 78 C3 A9 and comes
        // out as the two bytes 78 82.
        EXPECT_EQ(PcCharactersOfText(c.utf8), c.characters) << c.utf8;
    }
}

}  // namespace
}  // namespace platform
