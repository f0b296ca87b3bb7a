// The files installed beside the program say what the program does: the screensaver
// settings dialog's description offers exactly the program's settings, ranges and defaults,
// and the manual page documents every option and flag.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "shell/command_line.h"
#include "shell/options.h"

namespace cs {
namespace {

std::string SourceFile(const std::string& path) {
    std::ifstream in(std::string(CHROMASWIRLER_SOURCE_DIR) + "/" + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The attributes of each element of that name, in order.
std::vector<std::map<std::string, std::string>> Elements(const std::string& xml,
                                                         const std::string& name) {
    std::vector<std::map<std::string, std::string>> out;
    const std::regex element("<" + name + R"(\s([^>]*)/?>)");
    const std::regex attribute(R"(([-_a-z]+)="([^"]*)\")");
    for (auto e = std::sregex_iterator(xml.begin(), xml.end(), element);
         e != std::sregex_iterator(); ++e) {
        const std::string body = (*e)[1];
        std::map<std::string, std::string> attributes;
        for (auto a = std::sregex_iterator(body.begin(), body.end(), attribute);
             a != std::sregex_iterator(); ++a) {
            attributes[(*a)[1]] = (*a)[2];
        }
        out.push_back(attributes);
    }
    return out;
}

// What the program makes of the switches a settings dialog writes: the settings after the
// defaults and the options, and the messages.
struct Reading {
    SettingsRecord settings;
    std::string messages;
};
Reading ReadSwitches(const std::string& switches) {
    std::vector<std::string> arguments;
    std::istringstream words(switches);
    for (std::string w; words >> w;) arguments.push_back(w);
    std::string error;
    const auto command_line = ParseCommandLine(arguments, error);
    EXPECT_TRUE(command_line) << switches << ": " << error;
    ResetSharedState();
    SetDefaultSettings();
    platform::StringOut messages;
    if (command_line) ReadOptions(command_line->options, messages);
    return {Settings, messages.str()};
}

const KeywordOption* TwinOf(const std::string& arg) {
    const std::string name = arg.substr(0, arg.find(' '));
    for (const KeywordOption& k : KeywordOptions()) {
        if (k.twin == name) return &k;
    }
    return nullptr;
}

long NumberSetting(const SettingsRecord& s, const KeywordOption& k) {
    if (const auto* byte = std::get_if<std::uint8_t SettingsRecord::*>(&k.setting)) {
        return s.*(*byte);
    }
    return s.*std::get<std::uint16_t SettingsRecord::*>(k.setting);
}

TEST(ScreensaverDescriptionTest, EverySliderHasTheProgramsRangeAndDefault) {
    const std::string xml = SourceFile("data/xscreensaver/chromaswirler.xml");
    ASSERT_FALSE(xml.empty());
    const auto numbers = Elements(xml, "number");
    std::set<std::string> covered;
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.at("arg"));
        ASSERT_EQ(n.at("arg").substr(n.at("arg").size() - 2), " %");
        const KeywordOption* k = TwinOf(n.at("arg"));
        ASSERT_NE(k, nullptr) << "not a dashed twin";
        ASSERT_EQ(k->kind, OptionKind::Number);
        covered.insert(std::string(k->keyword));
        const long low = std::stol(n.at("low"));
        const long high = std::stol(n.at("high"));
        const std::string twin(k->twin);
        // Every value of the slider is good, one below is not, and one above is wrong or is
        // read as another value (Mirror:10 is read as Mirror:1): the slider's range is the
        // program's, found by what the program reads.
        for (long good = low; good <= high; ++good) {
            const Reading r = ReadSwitches(twin + " " + std::to_string(good));
            EXPECT_EQ(r.messages, "") << good;
            EXPECT_EQ(NumberSetting(r.settings, *k), good);
        }
        if (k->keyword == "Timer:") {
            // Timer's slider starts at 1, where the configuration screen's own steps stop:
            // 0 (a new pattern at every frame, a fifth of a core in a large window) stays for
            // the keyword option alone.
            EXPECT_EQ(low, 1);
            EXPECT_EQ(ReadSwitches(twin + " 0").messages, "");
        } else {
            EXPECT_EQ(ReadSwitches(twin + " " + std::to_string(low - 1)).messages,
                      std::string(k->message) + "\n");
        }
        const Reading above = ReadSwitches(twin + " " + std::to_string(high + 1));
        EXPECT_TRUE(above.messages == std::string(k->message) + "\n" ||
                    (above.messages.empty() && NumberSetting(above.settings, *k) != high + 1))
            << high + 1;
        // The dialog leaves a setting at its default out of the command line: the default
        // must be the program's own.
        EXPECT_EQ(NumberSetting(ReadSwitches("").settings, *k), std::stol(n.at("default")));
    }
    // Pattern is a choice (its default is random), every other number a slider.
    EXPECT_EQ(covered, (std::set<std::string>{"Delay:", "LPS:", "Mirror:", "Timer:", "Static:"}));
}

TEST(ScreensaverDescriptionTest, EveryChoiceOffersExactlyTheProgramsValues) {
    const std::string xml = SourceFile("data/xscreensaver/chromaswirler.xml");
    const std::regex select(R"re(<select id="([a-z]+)">([\s\S]*?)</select>)re");
    std::set<std::string> covered;
    for (auto s = std::sregex_iterator(xml.begin(), xml.end(), select); s != std::sregex_iterator();
         ++s) {
        const std::string id = (*s)[1];
        SCOPED_TRACE(id);
        const auto options = Elements((*s)[2], "option");
        // One option without a switch: the program's default. Every other one writes the twin
        // with a value that the program takes without a message.
        int defaults = 0;
        std::set<std::string> values;
        const KeywordOption* k = nullptr;
        for (const auto& o : options) {
            if (!o.contains("arg-set")) {
                ++defaults;
                continue;
            }
            const std::string& arg = o.at("arg-set");
            k = TwinOf(arg);
            ASSERT_NE(k, nullptr) << arg;
            EXPECT_EQ(ReadSwitches(arg).messages, "") << arg;
            values.insert(arg.substr(arg.find(' ') + 1));
        }
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(defaults, 1);
        covered.insert(std::string(k->keyword));
        const SettingsRecord defaults_record = ReadSwitches("").settings;
        if (k->kind == OptionKind::Word) {
            // The allowed words: the default and the switched ones, each once.
            const std::string default_word =
                defaults_record.*std::get<std::string SettingsRecord::*>(k->setting);
            values.insert(default_word);
            std::set<std::string> words;
            for (std::string_view w : k->words) {
                if (!w.empty()) words.insert(std::string(w));
            }
            EXPECT_EQ(values, words);
            EXPECT_EQ(values.size(), options.size());
        } else {
            // The first pattern: random by default, or any of the range.
            std::set<std::string> range;
            for (long v = static_cast<long>(k->low); v <= static_cast<long>(k->high); ++v) {
                range.insert(std::to_string(v));
            }
            EXPECT_EQ(values, range);
        }
    }
    // No quotation choice: the daemon's window is a host window, where no run writes one.
    EXPECT_EQ(covered, (std::set<std::string>{"Res:", "Palette:", "Pattern:"}));
    EXPECT_EQ(xml.find("--quotes"), std::string::npos);
    EXPECT_EQ(xml.find("Quotation"), std::string::npos);
    // The daemon starts it in its own window.
    const auto command = Elements(xml, "command");
    ASSERT_EQ(command.size(), 1u);
    EXPECT_EQ(command[0].at("arg"), "--root");
}

TEST(ManualPageTest, DocumentsEveryOptionAndFlag) {
    const std::string page = SourceFile("data/chromaswirler.6");
    ASSERT_FALSE(page.empty());
    const auto roff = [](std::string_view name) {
        std::string out;
        for (char c : name) {
            if (c == '-') out += '\\';
            out += c;
        }
        return out;
    };
    for (const KeywordOption& k : KeywordOptions()) {
        EXPECT_NE(page.find(".BI " + std::string(k.keyword) + " "), std::string::npos) << k.keyword;
        EXPECT_NE(page.find(".BI " + roff(k.twin) + " "), std::string::npos) << k.twin;
    }
    std::istringstream help(UsageText());
    int flags = 0;
    for (std::string line; std::getline(help, line);) {
        if (line.rfind("  --", 0) != 0 || line.find("  --", 2) != std::string::npos) continue;
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        ++flags;
        EXPECT_NE(page.find(roff(name)), std::string::npos) << name << " is not in the manual";
    }
    EXPECT_GE(flags, 18);
}

TEST(ManualPageTest, TheRendererEntryNamesSurfaceAndTheSnapshotKeysBothForms) {
    const std::string page = SourceFile("data/chromaswirler.6");
    // Each entry runs from its tag to the next .TP.
    const auto entry = [&](const std::string& tag) {
        const auto start = page.find(tag);
        EXPECT_NE(start, std::string::npos) << tag;
        if (start == std::string::npos) return std::string();
        return page.substr(start, page.find(".TP", start) - start);
    };
    EXPECT_NE(entry(".BI \\-\\-renderer").find(".B surface"), std::string::npos);
    EXPECT_NE(entry(".BR PrintScreen").find("Ctrl+S"), std::string::npos);
    EXPECT_NE(entry(".BR Shift+PrintScreen").find("Ctrl+Shift+S"), std::string::npos);
}

}  // namespace
}  // namespace cs
