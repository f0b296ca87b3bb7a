// Window IDs (--window-id, XSCREENSAVER_WINDOW): exactly the texts that C's strtoul with base 0
// reads whole, without a sign or blanks before it, and within 32 bits, are taken, each as the
// value strtoul gives.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window_id.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "window id: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto id = platform::ParseWindowId(text);

    // strtoul itself, as xscreensaver's hacks call it, is the reference.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    const bool whole = !text.empty() && end == text.c_str() + text.size();
    const bool plain = !text.empty() && text[0] >= '0' && text[0] <= '9';
    const bool fits = errno != ERANGE && value <= 0xFFFFFFFFull;
    const bool reference_takes_it = whole && plain && fits;

    Require(id.has_value() == reference_takes_it, "taken or refused unlike strtoul");
    if (id) Require(*id == value, "another value than strtoul's");
    return 0;
}
