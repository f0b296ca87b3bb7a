#include "platform/web/web_keys.h"

#include "platform/pc_text.h"
#include "platform/utf8.h"

namespace platform {

namespace {

using namespace std::string_view_literals;

struct PcKey {
    std::string_view name;  // KeyboardEvent.key
    std::string_view characters;
};

// The keys that type no character, by their names in the browser, and what the PC delivered
// for each (the same codes as the window's keys). The keypad with Num Lock off is named as
// the cursor keys are.
// clang-format off
constexpr PcKey kPcKeys[] = {
    {"Enter",      "\r"sv},
    {"Escape",     "\x1b"sv},
    {"Backspace",  "\b"sv},
    {"Tab",        "\t"sv},
    {"ArrowUp",    "\0H"sv},
    {"ArrowDown",  "\0P"sv},
    {"ArrowLeft",  "\0K"sv},
    {"ArrowRight", "\0M"sv},
    {"Home",       "\0G"sv},
    {"End",        "\0O"sv},
    {"PageUp",     "\0I"sv},
    {"PageDown",   "\0Q"sv},
    {"Insert",     "\0R"sv},
    {"Delete",     "\0S"sv},
    {"F1",         "\0\x3B"sv},
    {"F2",         "\0\x3C"sv},
    {"F3",         "\0\x3D"sv},
    {"F4",         "\0\x3E"sv},
    {"F5",         "\0\x3F"sv},
    {"F6",         "\0\x40"sv},
    {"F7",         "\0\x41"sv},
    {"F8",         "\0\x42"sv},
    {"F9",         "\0\x43"sv},
    {"F10",        "\0\x44"sv},
    {"F11",        "\0\x85"sv},
    {"F12",        "\0\x86"sv},
};
// clang-format on

}  // namespace

std::string PcCharactersOfKeyName(std::string_view key) {
    for (const PcKey& entry : kPcKeys) {
        if (entry.name == key) return std::string(entry.characters);
    }
    // A key that types a character is named by that one character ("a", "A", "é"); every
    // other name is a word of several ("Shift", "Dead", "Unidentified").
    std::size_t pos = 0;
    if (key.empty() || (NextCodePoint(key, pos), pos != key.size())) return {};
    return PcCharactersOfText(key);
}

bool IsFullScreenKey(std::string_view key) {
    return key == "f" || key == "F";
}

}  // namespace platform
