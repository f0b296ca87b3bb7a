// The screensaver's settings file as read: whatever the bytes, every line the run uses is a
// keyword option the options take without a message, every other keyword line is named once
// in a problem of one line, a line without a keyword is no problem, and reading the file
// leaves the run's settings as they were.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "shell/options.h"
#include "shell/saved_settings.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "saved settings: %s\n", what);
        std::abort();
    }
}

bool Same(const cs::SettingsRecord& a, const cs::SettingsRecord& b) {
    return a.Pattern == b.Pattern && a.Delay == b.Delay && a.Timer == b.Timer &&
           a.Mirror == b.Mirror && a.Static == b.Static && a.LPS == b.LPS && a.Res == b.Res &&
           a.Palette == b.Palette && a.Quotes == b.Quotes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    cs::ResetSharedState();
    cs::SetDefaultSettings();
    cs::Settings.Pattern = 33;
    const cs::SettingsRecord before = cs::Settings;
    const cs::SavedSettings saved = cs::ParseSavedSettings(bytes);
    Require(Same(cs::Settings, before) && cs::OptionError == "No",
            "reading the file changed the run's settings");

    // At most one line per line end, plus a last line without one.
    std::size_t line_ends = 0;
    for (char c : bytes) line_ends += c == '\n' || c == '\r';
    Require(saved.lines.size() <= line_ends + 1, "more lines than the file has");

    std::size_t problems = 0;
    for (const cs::SavedLine& line : saved.lines) {
        problems += !line.problem.empty();
        Require(line.keyword != nullptr || line.option.empty(), "an option without its keyword");
        Require(line.keyword != nullptr || line.problem.empty(), "a line without a keyword named");
        if (line.keyword != nullptr) {
            Require(line.option.rfind(line.keyword->keyword, 0) == 0,
                    "an option of another keyword");
        }
    }
    Require(saved.Problems().size() == problems, "not one problem line for each problem");
    for (const std::string& problem : saved.Problems()) {
        Require(problem.find('\n') == std::string::npos && problem.find('\r') == std::string::npos,
                "a problem of more than one line");
        Require(problem.size() < 600, "a problem that echoes a long line");
    }

    // The lines that are used are options the options take without a word.
    platform::StringOut messages;
    cs::ReadOptions(saved.Options(), messages);
    Require(messages.str().empty() && cs::OptionError == "No", "a line used that is wrong");
    return 0;
}
