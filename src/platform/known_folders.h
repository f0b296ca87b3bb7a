// The user's folders as the system itself names them, in UTF-8.
//
// Windows keeps them in the profile under names the user may change or move (a Pictures
// folder on another drive, a profile name with letters of any script); only the shell knows
// where they are, and says so in UTF-16. The environment's narrow copies (USERPROFILE,
// APPDATA) pass through the ANSI code page and lose what it cannot hold.
#pragma once

#include <optional>
#include <string>

namespace platform {

enum class KnownFolder {
    Pictures,        // where snapshots go
    RoamingAppData,  // where the screensaver keeps its settings
};

// The folder, or nullopt where the system has no such folder for the user (every system
// but Windows: there the desktop's own conventions are asked elsewhere).
std::optional<std::string> FindKnownFolder(KnownFolder folder);

}  // namespace platform
