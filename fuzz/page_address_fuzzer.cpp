// The page's address as its command line: whatever query a link carries, it gives only
// keyword options and the two flags --seed and --fps, never a flag such as --headless or
// --png; and a name and value written percent-encoded arrive as written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/page_address.h"
#include "shell/command_line.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "page address: %s\n", what);
        std::abort();
    }
}

std::string PercentEncoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

void CheckOnlyOptionsAndPageFlags(const std::vector<std::string>& arguments) {
    std::vector<std::string> options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--seed" || arguments[i] == "--fps") {
            Require(i + 1 < arguments.size(), "a page flag without its value");
            ++i;
            continue;
        }
        Require(arguments[i].empty() || arguments[i][0] != '-', "a flag the page does not give");
        options.push_back(arguments[i]);
    }
    std::string error;
    const auto cl = cs::ParseCommandLine(arguments, error);
    if (!cl) {
        Require(
            error.find("--seed") != std::string::npos || error.find("--fps") != std::string::npos,
            "refused for another flag than the page's two");
        return;
    }
    Require(!cl->headless && !cl->window && !cl->png && !cl->gif && !cl->gallery &&
                !cl->window_id && !cl->root && !cl->keys && !cl->frames && !cl->help &&
                !cl->version && cl->renderer.empty(),
            "the address set a flag of the command line");
    Require(cl->options == options, "keyword options lost or added");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view query(reinterpret_cast<const char*>(data), size);
    CheckOnlyOptionsAndPageFlags(platform::ArgumentsOfQuery(query));

    // The input's halves as a name and a value, every byte percent-encoded: they come back
    // as they were, as a keyword option (or a page flag and its value).
    const std::string_view name = query.substr(0, size / 2);
    const std::string_view value = query.substr(size / 2);
    const auto arguments =
        platform::ArgumentsOfQuery("?" + PercentEncoded(name) + "=" + PercentEncoded(value));
    if (name.empty() || name[0] == '-') {
        Require(arguments.empty(), "a name the page leaves out was taken");
    } else if (name == "seed" || name == "fps") {
        Require(arguments == std::vector<std::string>{"--" + std::string(name), std::string(value)},
                "a page flag not as written");
    } else {
        Require(arguments == std::vector<std::string>{std::string(name) + ":" + std::string(value)},
                "a keyword option not as written");
    }
    return 0;
}
