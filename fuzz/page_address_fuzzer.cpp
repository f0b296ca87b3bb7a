// The page's address (the query after '?') as the page reads it: into the program's arguments,
// and into its own words for a wrong seed or fps. No query may smuggle in a flag of the native
// program, and the page's words must refuse exactly what the command line refuses.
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

void CheckArguments(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--seed" || a == "--fps") {
            Require(i + 1 < arguments.size(), "a flag of the query without its value");
            ++i;  // its value may be anything; the flag's reading judges it
            continue;
        }
        Require(!a.empty() && a.front() != '-', "a flag other than seed or fps");
        Require(a.find(':') != std::string::npos, "an argument that is no keyword option");
    }
}

void CheckWords(const std::vector<std::string>& errors) {
    for (const std::string& line : errors) {
        Require(line.starts_with("seed must be a whole number") ||
                    line.starts_with("fps must be a whole number"),
                "words that are neither seed's nor fps's");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view query(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> arguments = platform::ArgumentsOfQuery(query);
    CheckArguments(arguments);
    const std::vector<std::string> errors = platform::FlagErrorsOfQuery(query);
    CheckWords(errors);
    std::string error;
    const bool taken = cs::ParseCommandLine(arguments, error).has_value();
    Require(taken == errors.empty(), "the page's words and the command line disagree");
    return 0;
}
