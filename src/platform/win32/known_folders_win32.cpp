// The known folders from the shell, in UTF-8.
#include <shlobj.h>
#include <windows.h>

#include "platform/known_folders.h"

namespace platform {

std::optional<std::string> FindKnownFolder(KnownFolder folder) {
    const KNOWNFOLDERID& id =
        folder == KnownFolder::Pictures ? FOLDERID_Pictures : FOLDERID_RoamingAppData;
    wchar_t* path = nullptr;
    // KF_FLAG_DEFAULT: the folder where the user has put it, without creating it; a folder
    // that does not exist is no place for files.
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    std::optional<std::string> found;
    if (SUCCEEDED(result) && path != nullptr && *path != L'\0') {
        const int length = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
        if (length > 1) {
            std::string text(static_cast<std::size_t>(length), '\0');
            WideCharToMultiByte(CP_UTF8, 0, path, -1, text.data(), length, nullptr, nullptr);
            text.resize(static_cast<std::size_t>(length - 1));
            found = std::move(text);
        }
    }
    CoTaskMemFree(path);  // also after a failure, as the shell asks
    return found;
}

}  // namespace platform
