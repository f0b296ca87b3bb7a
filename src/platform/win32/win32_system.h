// The few things of Windows itself that the screensaver needs beside its window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

// Whether this program was started under a screensaver's name (a file ending in .scr), as
// Windows starts it.
bool StartedAsScreenSaver();

// Whether the handle names a window that exists.
bool IsLiveWindow(std::uintptr_t window);

// One line in a message box, owned by the window if it is alive.
void ShowMessage(std::uintptr_t owner, const std::string& text);

// %APPDATA%\Chromaswirler\settings.txt (the roaming application data known folder), or
// nothing if the user has none.
std::filesystem::path ScreenSaverSettingsFile();

}  // namespace platform
