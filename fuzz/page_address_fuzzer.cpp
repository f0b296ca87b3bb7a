// The page's address (the query after '?') as the page reads it: into the program's arguments,
// and into its own words for a wrong seed or fps (and for its own setting, the form of its
// recordings, which the program never sees). No query may smuggle in a flag of the native
// program, the page's words must refuse exactly what the command line refuses, and a name and
// value written percent-encoded arrive as written.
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

// The keyword options among the arguments; every other argument is --seed or --fps with
// its value.
std::vector<std::string> CheckArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--seed" || a == "--fps") {
            Require(i + 1 < arguments.size(), "a flag of the query without its value");
            ++i;  // its value may be anything; the flag's reading judges it
            continue;
        }
        Require(!a.empty() && a.front() != '-', "a flag other than seed or fps");
        Require(a.find(':') != std::string::npos, "an argument that is no keyword option");
        options.push_back(a);
    }
    return options;
}

// The page's own setting, the form of its recordings, which the command line never sees.
bool IsRecordWord(const std::string& line) {
    return line.starts_with("record must be ");
}

// Returns how many of the lines speak for a flag of the command line (seed or fps).
std::size_t CheckWords(const std::vector<std::string>& errors) {
    std::size_t flags = 0;
    for (const std::string& line : errors) {
        if (IsRecordWord(line)) continue;
        Require(line.starts_with("seed must be a whole number") ||
                    line.starts_with("fps must be a whole number"),
                "words that are neither seed's, fps's nor record's");
        ++flags;
    }
    return flags;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view query(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> arguments = platform::ArgumentsOfQuery(query);
    const std::vector<std::string> options = CheckArguments(arguments);
    const std::vector<std::string> errors = platform::FlagErrorsOfQuery(query);
    const std::size_t flag_errors = CheckWords(errors);
    std::string error;
    const auto cl = cs::ParseCommandLine(arguments, error);
    Require(cl.has_value() == (flag_errors == 0), "the page's words and the command line disagree");
    if (cl) {
        Require(!cl->headless && !cl->window && !cl->png && !cl->gif && !cl->gallery &&
                    !cl->window_id && !cl->root && !cl->keys && !cl->frames && !cl->help &&
                    !cl->version && cl->renderer.empty(),
                "the address set a flag of the command line");
        Require(cl->options == options, "keyword options lost or added");
    }

    // The input's halves as a name and a value, every byte percent-encoded: they come back
    // as they were, as a keyword option (or a page flag and its value).
    const std::string_view name = query.substr(0, size / 2);
    const std::string_view value = query.substr(size / 2);
    const auto encoded =
        platform::ArgumentsOfQuery("?" + PercentEncoded(name) + "=" + PercentEncoded(value));
    if (name.empty() || name[0] == '-' || name == "record") {
        // Left out, as is the page's own setting of the form of its recordings.
        Require(encoded.empty(), "a name the page leaves out was taken");
    } else if (name == "seed" || name == "fps") {
        Require(encoded == std::vector<std::string>{"--" + std::string(name), std::string(value)},
                "a page flag not as written");
    } else {
        Require(encoded == std::vector<std::string>{std::string(name) + ":" + std::string(value)},
                "a keyword option not as written");
    }
    return 0;
}
