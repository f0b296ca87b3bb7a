#include "shell/saved_settings.h"

#include <fstream>
#include <system_error>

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
        error = "cannot create " + file.parent_path().string() + ": " + code.message();
        return false;
    }
    // Written beside the old file and then put in its place, so that a failed write never
    // leaves half a file.
    std::filesystem::path partial = file;
    partial += ".new";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        for (const std::string& option : options) out << option << "\r\n";
        out.flush();
        if (!out) {
            error = "cannot write " + partial.string();
            std::filesystem::remove(partial, code);
            return false;
        }
    }
    std::filesystem::rename(partial, file, code);
    if (code && std::filesystem::exists(file)) {
        // Where renaming cannot replace a file (the C runtime of mingw-w64), the old one goes
        // first.
        std::filesystem::remove(file, code);
        if (!code) std::filesystem::rename(partial, file, code);
    }
    if (code) {
        error = "cannot write " + file.string() + ": " + code.message();
        std::filesystem::remove(partial, code);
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
