// The configuration's round: a file as read, settings changed on the screen, the file written
// back and read again gives exactly the changed settings, with every keyword line good and
// every other line as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "shell/options.h"
#include "shell/saved_settings.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "saved settings round trip: %s\n", what);
        std::abort();
    }
}

bool Same(const cs::SettingsRecord& a, const cs::SettingsRecord& b) {
    return a.Pattern == b.Pattern && a.Delay == b.Delay && a.Timer == b.Timer &&
           a.Mirror == b.Mirror && a.Static == b.Static && a.LPS == b.LPS && a.Res == b.Res &&
           a.Palette == b.Palette && a.Quotes == b.Quotes;
}

// The run's settings at the start: the defaults, the random pattern, then the file's options.
cs::SettingsRecord StartedWith(const std::vector<std::string>& options, std::uint8_t pattern) {
    cs::ResetSharedState();
    cs::SetDefaultSettings();
    cs::Settings.Pattern = pattern;
    platform::StringOut messages;
    cs::ReadOptions(options, messages);
    Require(messages.str().empty(), "a line used that is wrong");
    return cs::Settings;
}

// What the configuration screen could leave: each setting within the values its steps reach.
void Change(cs::SettingsRecord& s, std::string_view how) {
    static constexpr const char* kRes[] = {"High", "Medium", "Low"};
    static constexpr const char* kPalette[] = {"Simple", "Tricolor", "Bars"};
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(how[i]); };
    if (how.size() < 10 || at(0) % 2 == 0) return;  // nothing changed
    if (at(1) % 3 == 0) s.Pattern = static_cast<std::uint8_t>(at(2) % 69);
    if (at(1) % 3 == 1) s.Delay = at(2);
    if (at(3) % 2) s.Timer = static_cast<std::uint8_t>(1 + at(4) % 255);
    if (at(3) % 3 == 0) s.Mirror = static_cast<std::uint8_t>(1 + at(5) % 9);
    if (at(6) % 2) s.Static = at(7);
    if (at(6) % 3 == 0) s.LPS = static_cast<std::uint16_t>(1 + at(8) % 159);
    if (at(9) % 4 == 1) s.Res = kRes[at(8) % 3];
    if (at(9) % 4 == 2) s.Palette = kPalette[at(7) % 3];
    if (at(9) % 4 == 3) s.Quotes = at(5) % 2 ? "On" : "Off";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The last ten bytes say what changed; the rest is the file.
    const std::size_t file_size = size > 10 ? size - 10 : size;
    const std::uint8_t pattern = size > 0 ? data[0] % 69 : 0;
    const cs::SavedSettings saved = cs::ParseSavedSettings(bytes.substr(0, file_size));
    const cs::SettingsRecord start = StartedWith(saved.Options(), pattern);
    cs::SettingsRecord now = start;
    Change(now, bytes.substr(file_size));

    const std::string written =
        cs::EncodedSavedText(cs::SavedSettingsText(saved, start, now), saved.form);
    const cs::SavedSettings again = cs::ParseSavedSettings(written);
    Require(again.form == saved.form || saved.form == cs::SavedTextForm::Utf8,
            "written back in another form");
    Require(Same(StartedWith(again.Options(), pattern), now), "not the changed settings");

    std::vector<std::string> kept;
    for (const cs::SavedLine& line : saved.lines) {
        if (line.keyword == nullptr) kept.push_back(line.text);
    }
    std::vector<std::string> kept_again;
    for (const cs::SavedLine& line : again.lines) {
        Require(line.keyword == nullptr || line.problem.empty(), "a keyword line written wrong");
        if (line.keyword == nullptr) kept_again.push_back(line.text);
    }
    Require(kept == kept_again, "the user's other lines not kept as they were");
    return 0;
}
