#include "platform/known_folders.h"

// Windows has its own, in platform/win32/known_folders_win32.cpp.
#ifndef _WIN32
namespace platform {

std::optional<std::string> FindKnownFolder(KnownFolder) {
    return std::nullopt;
}

}  // namespace platform
#endif
