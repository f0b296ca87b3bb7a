// The known folders where the system keeps none: Linux and the other POSIX systems ask their
// desktop instead (xdg-user-dir, in the snapshots). Windows has its own, in
// platform/win32/known_folders_win32.cpp.
#include "platform/known_folders.h"

namespace platform {

std::optional<std::string> FindKnownFolder(KnownFolder) {
    return std::nullopt;
}

}  // namespace platform
