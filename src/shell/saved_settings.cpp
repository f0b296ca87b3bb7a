#include "shell/saved_settings.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "platform/text_out.h"
#include "platform/utf8.h"
#include "shell/shown_value.h"

namespace cs {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

// UTF-16 as UTF-8. A unit left over at the end or a surrogate without its partner becomes
// the replacement character, so that whatever Notepad or another editor wrote, the lines that
// can be read are read.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? (a << 8) | b : (b << 8) | a;
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t first = unit(i);
        if (first >= 0xD800 && first <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t second = unit(i + 2);
            if (second >= 0xDC00 && second <= 0xDFFF) {
                platform::AppendUtf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
                i += 2;
                continue;
            }
        }
        const bool lone_surrogate = first >= 0xD800 && first <= 0xDFFF;
        platform::AppendUtf8(out, lone_surrogate ? platform::kReplacementCharacter : first);
    }
    if (i < bytes.size()) platform::AppendUtf8(out, platform::kReplacementCharacter);
    return out;
}

std::string Utf8ToUtf16(std::string_view text, bool big_endian) {
    std::string out;
    out.reserve(text.size() * 2);
    const auto put = [&](char32_t unit) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        out += big_endian ? high : low;
        out += big_endian ? low : high;
    };
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = platform::NextCodePoint(text, pos);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = platform::kReplacementCharacter;
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The lines of the text without their ends: CR LF (Windows), LF, or a lone CR.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// A setting's value in a record, as a keyword option writes it.
std::string ValueText(const SettingsRecord& record, const KeywordOption& k) {
    return std::visit(
        [&record](auto member) -> std::string {
            const auto& value = record.*member;
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
                return value;
            } else {
                return std::to_string(value);
            }
        },
        k.setting);
}

bool IsPattern(const KeywordOption& k) {
    return k.keyword == "Pattern:";
}

// What a run takes instead of a wrong line: the setting's default.
std::string DefaultInstead(const KeywordOption& k) {
    if (IsPattern(k)) return "a random pattern is shown instead";
    const SettingsRecord kept = Settings;
    const std::string kept_error = OptionError;
    SetDefaultSettings();
    const std::string value = ValueText(Settings, k);
    Settings = kept;
    OptionError = kept_error;
    return "the default " + value + " is used instead";
}

// The option's message if the keyword options would refuse it, else nothing. The options are
// read on the shared settings, which are given back as they were.
std::string Refusal(const std::string& option) {
    const SettingsRecord kept = Settings;
    const std::string kept_error = OptionError;
    platform::StringOut messages;
    ReadOptions({option}, messages);
    Settings = kept;
    OptionError = kept_error;
    std::string message = messages.str();
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return message;
}

SavedLine ParseLine(std::string text) {
    SavedLine line;
    line.text = std::move(text);
    const std::string_view trimmed = Trimmed(line.text);
    if (trimmed.empty() || trimmed.front() == '#') return line;
    const std::size_t colon = trimmed.find(':');
    if (colon != std::string_view::npos) {
        const std::string name = std::string(Trimmed(trimmed.substr(0, colon))) + ":";
        for (const KeywordOption& k : KeywordOptions()) {
            if (k.keyword == name) line.keyword = &k;
        }
    }
    // A line that names no keyword is skipped without a word, as the keyword options skip
    // such an argument (delay:5, Colour:3), and kept as it is: a configuration that named it
    // would name it again after every save.
    if (line.keyword == nullptr) return line;
    const std::string_view value = Trimmed(trimmed.substr(colon + 1));
    line.option = std::string(line.keyword->keyword) + std::string(value);
    // A hand-written number that is no number would be read as 0 (Timer 0: a new pattern at
    // every frame), which nobody writing "Timer:five" meant.
    if (line.keyword->kind == OptionKind::Number && !IsNumberText(value)) {
        line.problem =
            (value.empty() ? "has no value; " : "is no number; ") + DefaultInstead(*line.keyword);
    } else if (const std::string refusal = Refusal(line.option); !refusal.empty()) {
        line.problem = refusal + "; " + DefaultInstead(*line.keyword);
    }
    return line;
}

}  // namespace

std::string EncodedSavedText(std::string_view text, SavedTextForm form) {
    switch (form) {
        case SavedTextForm::Utf8:
            // A text that now begins as a byte order mark does (its first line was dropped)
            // would be read in another form: a UTF-8 mark before it keeps it as it is.
            if (text.starts_with(kUtf8Mark) || text.starts_with(kUtf16LittleMark) ||
                text.starts_with(kUtf16BigMark)) {
                return std::string(kUtf8Mark) + std::string(text);
            }
            return std::string(text);
        case SavedTextForm::Utf8WithBom:
            return std::string(kUtf8Mark) + std::string(text);
        case SavedTextForm::Utf16LittleEndian:
            return std::string(kUtf16LittleMark) + Utf8ToUtf16(text, false);
        case SavedTextForm::Utf16BigEndian:
            return std::string(kUtf16BigMark) + Utf8ToUtf16(text, true);
    }
    return std::string(text);
}

std::vector<std::string> SavedSettings::Options() const {
    std::vector<std::string> options;
    for (const SavedLine& line : lines) {
        if (line.keyword != nullptr && line.problem.empty()) options.push_back(line.option);
    }
    return options;
}

std::vector<std::string> SavedSettings::Problems() const {
    std::vector<std::string> problems;
    if (!read_error.empty()) problems.push_back(read_error);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].problem.empty()) continue;
        problems.push_back("line " + std::to_string(i + 1) + ", " +
                           ShownValue(Trimmed(lines[i].text)) + ", " + lines[i].problem + ".");
    }
    return problems;
}

SavedSettings ParseSavedSettings(std::string_view bytes) {
    SavedSettings saved;
    std::string text;
    if (bytes.starts_with(kUtf8Mark)) {
        saved.form = SavedTextForm::Utf8WithBom;
        text = bytes.substr(kUtf8Mark.size());
    } else if (bytes.starts_with(kUtf16LittleMark)) {
        saved.form = SavedTextForm::Utf16LittleEndian;
        text = Utf16ToUtf8(bytes.substr(2), false);
    } else if (bytes.starts_with(kUtf16BigMark)) {
        saved.form = SavedTextForm::Utf16BigEndian;
        text = Utf16ToUtf8(bytes.substr(2), true);
    } else {
        // No mark: UTF-8, or the system's own code page, whose bytes are kept as they are.
        text = bytes;
    }
    for (std::string& line : Lines(text)) saved.lines.push_back(ParseLine(std::move(line)));
    return saved;
}

std::string SavedSettingsText(const SavedSettings& as_read, const SettingsRecord& at_start,
                              const SettingsRecord& now) {
    std::string text;
    std::vector<const KeywordOption*> named;
    for (const SavedLine& line : as_read.lines) {
        if (line.keyword == nullptr) {
            text += line.text + "\r\n";
            continue;
        }
        named.push_back(line.keyword);
        // A wrong Pattern line was a random pattern; unless one was chosen, it stays random.
        if (IsPattern(*line.keyword) && !line.problem.empty() && now.Pattern == at_start.Pattern) {
            continue;
        }
        text += std::string(line.keyword->keyword) + ValueText(now, *line.keyword) + "\r\n";
    }
    for (const KeywordOption& k : KeywordOptions()) {
        if (std::find(named.begin(), named.end(), &k) != named.end()) continue;
        if (ValueText(now, k) == ValueText(at_start, k)) continue;
        text += std::string(k.keyword) + ValueText(now, k) + "\r\n";
    }
    return text;
}

std::vector<std::string> SettingsAsOptions(const SettingsRecord& settings) {
    return {
        "Delay:" + std::to_string(settings.Delay),
        "LPS:" + std::to_string(settings.LPS),
        "Mirror:" + std::to_string(settings.Mirror),
        "Res:" + settings.Res,
        "Palette:" + settings.Palette,
        "Timer:" + std::to_string(settings.Timer),
        "Quotes:" + settings.Quotes,
        "Static:" + std::to_string(settings.Static),
        "Pattern:" + std::to_string(settings.Pattern),
    };
}

}  // namespace cs
