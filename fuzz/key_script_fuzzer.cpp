// --keys: whatever text decodes, its key presses written back as escapes decode to the same
// presses; text that does not decode is refused, never half-taken.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/key_script.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "key script: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto presses = platform::DecodeKeyScript(text);
    if (!presses) return 0;
    std::size_t characters = 0;
    for (const std::string& press : *presses) {
        // One character, or the zero character and one more.
        Require(press.size() == 1 || (press.size() == 2 && press[0] == '\0'),
                "a press that no key delivers");
        characters += press.size();
    }
    Require(characters <= text.size(), "more characters than the text has");

    const auto encoded = platform::EncodeKeyScript(*presses);
    Require(encoded.has_value(), "decoded presses that cannot be encoded");
    for (char c : *encoded) {
        Require(c > ' ' && c < 0x7F, "the encoding is not printable without blanks");
    }
    const auto again = platform::DecodeKeyScript(*encoded);
    Require(again.has_value(), "the encoding does not decode");
    Require(*again == *presses, "the encoding decodes to other presses");
    return 0;
}
