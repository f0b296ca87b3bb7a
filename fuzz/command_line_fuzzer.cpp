// The whole command line: arguments (separated by NUL bytes, which no argument can hold) go
// through the flags and then the keyword options. Whatever is accepted has to be in range,
// and whatever is refused is refused with one short line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "shell/command_line.h"
#include "shell/options.h"

namespace {

// Turns the fuzzer's bytes into an argument list, parses it and checks the outcome against fixed
// rules; a broken rule aborts, which libFuzzer reports as a crash. A refusal by ParseCommandLine
// ends the run once its error text is checked. Otherwise the parsed flags are checked, and the
// words in `options` go on to ReadOptions, whose outcome is read back from the globals
// cs::Settings and cs::OptionError. Those globals outlive one input, so they are reset before each
// ReadOptions call.
void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "command line: %s\n", what);
        std::abort();
    }
}

bool IsOneOf(const std::string& word, const cs::KeywordOption& option) {
    for (std::string_view allowed : option.words) {
        // An empty entry in the table does not count as a word; without this test an empty setting
        // would match it and pass.
        if (!allowed.empty() && word == allowed) return true;
    }
    return false;
}

const cs::KeywordOption& Option(std::string_view keyword) {
    for (const cs::KeywordOption& k : cs::KeywordOptions()) {
        if (k.keyword == keyword) return k;
    }
    // A keyword missing from the table stops the run, so a renamed option cannot silently lose its
    // check.
    std::abort();
}

void CheckRefusal(const std::string& error) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    Require(error.rfind("chromaswirler: ", 0) == 0, "a refusal that is not ours");
    Require(error.find('\n') == std::string::npos, "a refusal of more than one line");
    // A value is shown at most 60 characters long (an escape four), plus the flag's name.
    Require(error.size() < 400, "a refusal that echoes a long value");
}

void CheckFlags(const cs::CommandLine& cl) {
    Require(cl.fps <= 1000, "--fps above 1000");
    Require(!cl.frames || *cl.frames > 0, "--frames 0");
    Require(cl.start_time.hours < 24 && cl.start_time.minutes < 60 && cl.start_time.seconds < 60,
            "--time out of the day");
    Require(!cl.keys || cl.headless, "--keys without --headless");
    Require(!cl.png || !cl.png->empty(), "--png without a name");
    Require(!cl.gallery || !cl.gallery->empty(), "--gallery without a name");
    // Flags that do not go together never get through together.
    Require(!(cl.window && cl.headless), "--window with --headless");
    Require(!(cl.headless && !cl.renderer.empty()), "--renderer with --headless");
    const platform::TimeOfDay& t = cl.start_time;
    // start_time has no unset state, so a --time of midnight looks the same as none and passes
    // here; any other time needs --headless.
    Require(cl.headless || (t.hours == 0 && t.minutes == 0 && t.seconds == 0),
            "--time without --headless");
    Require(!(cl.gallery && cl.png), "--gallery with --png");
}

void CheckKeywordOptions(const std::vector<std::string>& options) {
    cs::ResetSharedState();
    cs::SetDefaultSettings();
    platform::StringOut messages;
    cs::ReadOptions(options, messages);
    std::istringstream lines(messages.str());
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        bool known = false;
        for (const cs::KeywordOption& k : cs::KeywordOptions()) known = known || line == k.message;
        Require(known, "a message that is not one of the nine");
    }
    Require(count <= options.size(), "more messages than options");
    // A failed read returns inside this branch, so the ranges below are demanded only when
    // OptionError is "No".
    if (cs::OptionError != "No") {
        Require(cs::OptionError == "Yes" && count > 0, "a failure without its message");
        return;
    }
    Require(count == 0, "a message without a failure");
    const cs::SettingsRecord& s = cs::Settings;
    Require(s.LPS >= 1 && s.LPS <= 159, "LPS out of range");
    Require(s.Mirror >= 1 && s.Mirror <= 9, "Mirror out of range");
    Require(s.Pattern <= 68, "Pattern out of range");
    Require(IsOneOf(s.Res, Option("Res:")), "Res not a word of its own");
    Require(IsOneOf(s.Palette, Option("Palette:")), "Palette not a word of its own");
    Require(IsOneOf(s.Quotes, Option("Quotes:")), "Quotes not a word of its own");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Starting with one empty argument means n NUL bytes give n + 1 arguments: a, NUL, NUL, b
    // becomes "a", "" and "b", and empty input gives a single "".
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    std::string error;
    const auto cl = cs::ParseCommandLine(arguments, error);
    if (!cl) {
        CheckRefusal(error);
        return 0;
    }
    CheckFlags(*cl);
    CheckKeywordOptions(cl->options);
    return 0;
}
