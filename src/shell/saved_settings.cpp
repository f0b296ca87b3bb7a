#include "shell/saved_settings.h"

#include <fstream>
#include <system_error>

#include "export/safe_file.h"

namespace cs {

std::vector<std::string> ReadSavedOptions(const std::filesystem::path& file) {
    std::vector<std::string> options;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) options.push_back(line);
    }
    return options;
}

bool WriteSavedOptions(const std::filesystem::path& file, const std::vector<std::string>& options,
                       std::string& error) {
    std::error_code code;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), code);
    if (code) {
        // In UTF-8, as every path the program shows: string() would pass through the ANSI
        // code page on Windows, and fail on a profile whose name it cannot hold.
        const std::u8string folder = file.parent_path().u8string();
        error =
            "cannot create " + std::string(folder.begin(), folder.end()) + ": " + code.message();
        return false;
    }
    // Written whole or not at all, as every file of the program: a failed write never leaves
    // half a file, and the settings saved before stay as they were.
    const std::u8string name = file.u8string();
    SafeFile out;
    if (out.Open(std::string(name.begin(), name.end()))) {
        for (const std::string& option : options) out.Write(option + "\r\n");
        out.Commit();
    }
    if (!out.Committed()) {
        error = out.Error();
        return false;
    }
    return true;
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
