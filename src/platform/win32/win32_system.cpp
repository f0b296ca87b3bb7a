/*
 * Answers questions about the running program's file name, a window handle and the settings
 * folder, and shows one message box; nothing is kept between calls.
 */
#include "platform/win32/win32_system.h"

#include <windows.h>

#include <cstdlib>
#include <cwctype>
#include <vector>

#include "platform/known_folders.h"

namespace platform {

bool StartedAsScreenSaver() {
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        // A name that does not fit comes back cut, with the buffer's full size as its length, so
        // only a smaller length proves it whole: 260 from 260 characters means retry with 520.
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return false;
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    if (name.size() < 4) return false;
    std::wstring suffix(name.end() - 4, name.end());
    for (wchar_t& c : suffix) c = static_cast<wchar_t>(std::towlower(c));
    return suffix == L".scr";
}

bool IsLiveWindow(std::uintptr_t window) {
    return window != 0 && IsWindow(reinterpret_cast<HWND>(window));
}

void ShowMessage(std::uintptr_t owner, const std::string& text) {
    // The -1 counts the closing null too; a failed conversion gives 0, and the one null kept then
    // shows an empty text.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 1)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
    const HWND window = IsLiveWindow(owner) ? reinterpret_cast<HWND>(owner) : nullptr;
    MessageBoxW(window, wide.c_str(), L"Chromaswirler", MB_OK | MB_ICONINFORMATION);
}

std::filesystem::path ScreenSaverSettingsFile() {
    const auto app_data = FindKnownFolder(KnownFolder::RoamingAppData);
    if (!app_data) return {};
    // char8_t tells path the bytes are UTF-8, whatever the native narrow encoding.
    return std::filesystem::path(std::u8string(app_data->begin(), app_data->end())) /
           L"Chromaswirler" / L"settings.txt";
}

}  // namespace platform
