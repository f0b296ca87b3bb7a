// The screensaver's settings between runs: keyword options (Delay:10, Res:Low, ...), one a
// line, in a small text file that the configuration writes and every run reads. The file is
// documented as one a person may edit, so it is read as a person writes it (with Notepad's
// byte order marks and UTF-16, blanks around the words, comment lines) and written back with
// the person's own lines kept.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "shell/options.h"

namespace cs {

// How the file's text was stored; a file is written back the way it was read.
enum class SavedTextForm { Utf8, Utf8WithBom, Utf16LittleEndian, Utf16BigEndian };

// One line of the file.
struct SavedLine {
    std::string text;  // as written, without its line end, in UTF-8
    // The keyword the line sets, or nullptr for a blank line, a comment or an unknown line.
    const KeywordOption* keyword = nullptr;
    std::string option;  // the keyword option it gives, blanks trimmed: "Timer:5"
    // Why a keyword line is not used, empty when it is: a wrong value, for which the run
    // takes the setting's default instead.
    std::string problem;
};

struct SavedSettings {
    std::vector<SavedLine> lines;
    SavedTextForm form = SavedTextForm::Utf8;
    // The file is there but could not be read; its lines are then unknown.
    std::string read_error;

    // The keyword options of the lines that are used, in the file's order.
    std::vector<std::string> Options() const;
    // One line for each line of the file that is not used, saying which line, what is wrong
    // and what the run takes instead; empty when every line is good.
    std::vector<std::string> Problems() const;
};

// The file's bytes as read: UTF-8 with or without a byte order mark, or UTF-16 in either
// byte order after its mark; lines that end in CR LF, LF or CR; blanks and tabs around the
// keyword and around the value left out; lines whose first non-blank character is "#" kept
// as comments. Each keyword line is checked as its keyword option would be, and a number
// that is no number at all is a problem here (on the command line it is read as 0).
SavedSettings ParseSavedSettings(std::string_view bytes);

// The file, or no lines if there is none.
SavedSettings ReadSavedSettings(const std::filesystem::path& file);

// The file's new text after the configuration: every line of the file as it was, but each
// keyword line rewritten with the value the run now has (a wrong line thus made right, or
// left out if it was Pattern and no pattern was chosen), then a line for each setting that
// the file did not name and that `now` changed from `at_start`. So nothing the user never
// chose is written: a pattern never picked stays random from run to run.
std::string SavedSettingsText(const SavedSettings& as_read, const SettingsRecord& at_start,
                              const SettingsRecord& now);

// The text as the file's bytes in that form (with its byte order mark, if it has one).
std::string EncodedSavedText(std::string_view text, SavedTextForm form);

// Writes that text, creating the folder if needed, whole or not at all. A file marked
// read-only is left as it is and said so. On failure returns false and says why in `error`.
bool WriteSavedSettings(const std::filesystem::path& file, const SavedSettings& as_read,
                        const SettingsRecord& at_start, const SettingsRecord& now,
                        std::string& error);

// What the configuration says once, before it opens, about a file with lines that are not
// used: the file, then each problem on a line of its own; empty if there is none.
std::string ProblemsMessage(const std::filesystem::path& file, const SavedSettings& saved);

// The options of the lines that are used (ReadSavedSettings(file).Options()).
std::vector<std::string> ReadSavedOptions(const std::filesystem::path& file);

// Writes the options, one a line, creating the folder if needed. On failure returns false
// and says why in `error`.
bool WriteSavedOptions(const std::filesystem::path& file, const std::vector<std::string>& options,
                       std::string& error);

// The settings as keyword options that give them back when read.
std::vector<std::string> SettingsAsOptions(const SettingsRecord& settings);

}  // namespace cs
