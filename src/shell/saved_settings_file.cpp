#include <fstream>
#include <iterator>
#include <system_error>

#include "export/safe_file.h"
#include "shell/saved_settings.h"

namespace cs {

namespace {

// A path as the program shows it, in UTF-8: string() would pass through the ANSI code page on
// Windows, and fail on a profile whose name it cannot hold.
std::string Shown(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

bool WriteWhole(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
    std::error_code code;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), code);
    if (code) {
        error = "cannot create " + Shown(file.parent_path()) + ": " + code.message();
        return false;
    }
    // A file marked read-only is the user's word that it stays as it is; the rename of the
    // safe file would replace it all the same on POSIX, so it is asked first.
    const auto status = std::filesystem::status(file, code);
    if (!code && std::filesystem::exists(status) &&
        (status.permissions() & std::filesystem::perms::owner_write) ==
            std::filesystem::perms::none) {
        error = Shown(file) +
                " is read-only: the settings are not saved (clear its read-only mark to save "
                "them)";
        return false;
    }
    // Written whole or not at all, as every file of the program: a failed write never leaves
    // half a file, and the settings saved before stay as they were.
    SafeFile out;
    if (out.Open(Shown(file))) {
        out.Write(bytes);
        out.Commit();
    }
    if (!out.Committed()) {
        error = out.Error();
        return false;
    }
    return true;
}

}  // namespace

SavedSettings ReadSavedSettings(const std::filesystem::path& file) {
    std::error_code code;
    if (!std::filesystem::exists(file, code)) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        SavedSettings unreadable;
        unreadable.read_error = Shown(file) + " cannot be read: the settings are the defaults";
        return unreadable;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseSavedSettings(bytes);
}

bool WriteSavedSettings(const std::filesystem::path& file, const SavedSettings& as_read,
                        const SettingsRecord& at_start, const SettingsRecord& now,
                        std::string& error) {
    return WriteWhole(
        file, EncodedSavedText(SavedSettingsText(as_read, at_start, now), as_read.form), error);
}

std::string ProblemsMessage(const std::filesystem::path& file, const SavedSettings& saved) {
    const std::vector<std::string> problems = saved.Problems();
    if (problems.empty()) return {};
    std::string message = Shown(file) + ":";
    for (const std::string& problem : problems) message += "\n" + problem;
    return message;
}

std::vector<std::string> ReadSavedOptions(const std::filesystem::path& file) {
    return ReadSavedSettings(file).Options();
}

bool WriteSavedOptions(const std::filesystem::path& file, const std::vector<std::string>& options,
                       std::string& error) {
    std::string text;
    for (const std::string& option : options) text += option + "\r\n";
    return WriteWhole(file, text, error);
}

}  // namespace cs
