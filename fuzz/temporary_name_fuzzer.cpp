// The safe file's temporary names, whose recognizer reads every name of a folder the program
// writes into: any name is recognized or not without harm, a recognized one is in the
// program's own pattern, and a temporary made for any file name fits the longest file name,
// keeps the start of the name whole (never half a character of UTF-8) and is recognized
// with its process.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "export/safe_file_system.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "temporary name: %s\n", what);
        std::abort();
    }
}

// Whether the text is valid UTF-8 (well-formed sequences of up to four bytes; the finer
// rules on overlong forms do not matter for where a character starts).
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (cs::safe_file::ProcessOfTemporary(input) != 0) {
        Require(input.front() == '.', "a recognized name without its leading dot");
        Require(input.find(".chromaswirler-") != std::string_view::npos,
                "a recognized name without the program's mark");
    }
    if (size < 4) return 0;
    std::uint32_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    const unsigned long process = bits | 1u;  // never 0, which stands for "not a temporary"
    const std::string_view name = input.substr(4);
    const std::string temporary = cs::safe_file::TemporaryName(name, process, "Ab3dE9");
    Require(temporary.size() <= 255, "a temporary longer than the longest file name");
    Require(cs::safe_file::ProcessOfTemporary(temporary) == process,
            "a temporary not recognized with its process");
    const std::size_t kept = temporary.rfind(".chromaswirler-") - 1;
    Require(name.substr(0, kept) == std::string_view(temporary).substr(1, kept),
            "a temporary that does not start with the file's name");
    // Shortened only as far as it must be, less at most the rest of a character.
    const std::size_t longest = 255 - (temporary.size() - kept);
    Require(kept == name.size() || (kept <= longest && kept + 3 >= longest),
            "a name shortened more than it must be");
    Require(!IsUtf8(name) || kept == name.size() ||
                (static_cast<unsigned char>(name[kept]) & 0xC0) != 0x80,
            "a name of UTF-8 cut inside a character");
    return 0;
}
