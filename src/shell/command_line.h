// The command line: the program's own keyword options (Delay:10 ...) and the extra flags of
// this version, which all begin with "--".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace cs {

struct CommandLine {
    std::vector<std::string> options;  // keyword options, in order
    bool help = false;
    bool version = false;
    bool headless = false;
    bool window = false;  // a resizable window instead of full screen
    unsigned fps = 60;
    std::optional<std::uint64_t> seed;
    std::optional<std::vector<std::string>> keys;  // decoded --keys script, one key press each
    std::optional<unsigned long> frames;
    std::optional<std::string> png;
    std::optional<std::string> gallery;
    std::string renderer;
    platform::TimeOfDay start_time{};  // of the headless virtual clock
};

// Parses the arguments (without the program name). On a wrong flag returns nothing and puts
// a one-line message in `error`.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error);

// The text of --help.
std::string UsageText();

}  // namespace cs
