// The snapshot keys' files on Windows: in the Pictures folder that the shell names, also when
// the user has moved it to a folder whose name has letters outside every ANSI code page,
// under the same names as on Linux.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <ctime>
#include <string>

#include "platform/known_folders.h"
#include "shell/snapshots.h"
#include "test_machine.h"

namespace cs {
namespace {

// The first call only measures. The length -1 makes both calls include the terminating zero, which
// the resize drops again: "ä" measures 3 bytes and ends as 2, and an empty string measures 1 and
// ends as 0.
std::string Utf8(const std::wstring& wide) {
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), length, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(length - 1));
    return text;
}

// The way back from Utf8, with the same two calls: "Ω" is two bytes in UTF-8 and measures 2 wide
// characters with the terminator, so 1 remains.
std::wstring Wide(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

// The older shell call, as a second opinion on where a folder is.
std::string ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    // SHGFP_TYPE_CURRENT asks for the folder's present place, not its default one, so a moved
    // folder is followed. A failure gives an empty string.
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return Utf8(path);
}

// The user's Pictures folder moved for as long as this lives, as Explorer's Location tab
// moves it: the "My Pictures" value of the user shell folders.
class MovedPicturesFolder {
  public:
    // The old value and its type have to be read before Set overwrites them, as the destructor
    // needs both.
    explicit MovedPicturesFolder(const std::wstring& folder) {
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        &key_, nullptr);
        wchar_t old[MAX_PATH * 2] = {};
        // The registry counts in bytes, not characters: 2 * 260 wide characters of 2 bytes are
        // 1040.
        DWORD size = sizeof old;
        had_value_ = RegQueryValueExW(key_, kValue, nullptr, &type_, reinterpret_cast<BYTE*>(old),
                                      &size) == ERROR_SUCCESS;
        if (had_value_) old_ = old;
        Set(REG_EXPAND_SZ, folder);
    }
    // Puts the value back with the type it had, or deletes it if there was none. The key stays
    // open until then, as both ways write through it.
    ~MovedPicturesFolder() {
        if (had_value_) {
            Set(type_, old_);
        } else {
            RegDeleteValueW(key_, kValue);
        }
        RegCloseKey(key_);
    }
    // A copy would restore the value and close the key a second time.
    MovedPicturesFolder(const MovedPicturesFolder&) = delete;
    MovedPicturesFolder& operator=(const MovedPicturesFolder&) = delete;

  private:
    static constexpr const wchar_t* kKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static constexpr const wchar_t* kValue = L"My Pictures";
    // The size is in bytes and counts the terminator: a value of 4 characters is stored as (4 + 1)
    // * 2 = 10 bytes.
    void Set(DWORD type, const std::wstring& value) {
        RegSetValueExW(key_, kValue, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    HKEY key_ = nullptr;
    DWORD type_ = REG_EXPAND_SZ;
    bool had_value_ = false;
    std::wstring old_;
};

class SnapshotsWindowsTest : public testing::MachineTest {};

TEST_F(SnapshotsWindowsTest, TheFoldersAreTheOnesTheShellNames) {
    const auto pictures = platform::FindKnownFolder(platform::KnownFolder::Pictures);
    const auto app_data = platform::FindKnownFolder(platform::KnownFolder::RoamingAppData);
    // Stops here if either folder is missing, since both are dereferenced below.
    ASSERT_TRUE(pictures && app_data);
    EXPECT_EQ(*pictures, ShellFolder(CSIDL_MYPICTURES));
    EXPECT_EQ(*app_data, ShellFolder(CSIDL_APPDATA));
    EXPECT_EQ(PicturesFolder(), *pictures);
}

TEST_F(SnapshotsWindowsTest, APictureGoesToAMovedPicturesFolderInAnyScript) {
    const std::wstring folder = L"C:\\users\\Test User\\Bilder ä Ωmega Снимок";
    // CreateDirectoryW makes only the last level, so the parent comes first. It may well exist
    // already, which is why only the folder itself is checked.
    CreateDirectoryW(L"C:\\users\\Test User", nullptr);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    {
        // The inner block bounds the move: the registry value is back before the folder is removed
        // and the last check asks for it again.
        MovedPicturesFolder moved(folder);
        EXPECT_EQ(platform::FindKnownFolder(platform::KnownFolder::Pictures), Utf8(folder));
        EXPECT_EQ(PicturesFolder(), Utf8(folder));

        platform::StringOut err;
        Snapshots snapshots(err);
        snapshots.SavePicture();
        const std::string said = err.str();
        const std::string prefix =
            "chromaswirler: picture saved as " + Utf8(folder) + "/chromaswirler-";
        // Searching backwards from position 0 can match at the start only, so this means "begins
        // with".
        ASSERT_EQ(said.rfind(prefix, 0), 0u) << said;
        // The name as on Linux: chromaswirler-YYYYMMDD-HHMMSS.png.
        const std::string path =
            said.substr(said.find(Utf8(folder)), said.size() - 1 - said.find(Utf8(folder)));
        // The folder is written with backslashes, so the last slash is the one in front of the
        // file name.
        const std::string name = path.substr(path.rfind('/') + 1);
        // The time is not known beforehand, so only the length is compared: 13 + 1 + 8 + 1 + 6 + 4
        // = 33 characters. A name numbered with -2 would have 35.
        EXPECT_EQ(name.size(), std::string("chromaswirler-20261225-013000.png").size()) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".png");
        // The message is UTF-8, so the path goes back to wide characters for the W functions.
        const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
        EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "no file " << path;
        DeleteFileW(Wide(path).c_str());

        // Shift+PrintScreen's recording goes there too, as a .gif of the same kind of name.
        platform::StringOut recording_err;
        // A second object with its own output, so that its message starts at position 0 too.
        Snapshots recording(recording_err);
        recording.StartOrStopRecording();
        const std::string started = recording_err.str();
        const std::string recording_prefix =
            "chromaswirler: recording to " + Utf8(folder) + "/chromaswirler-";
        ASSERT_EQ(started.rfind(recording_prefix, 0), 0u) << started;
        // The path runs from the folder to the end of its line.
        const std::string gif = started.substr(started.find(Utf8(folder)),
                                               started.find('\n') - started.find(Utf8(folder)));
        EXPECT_EQ(gif.substr(gif.size() - 4), ".gif");
        // The file is looked for only after the recording has been stopped.
        EXPECT_TRUE(recording.StopRecording()) << recording_err.str();
        EXPECT_NE(GetFileAttributesW(Wide(gif).c_str()), INVALID_FILE_ATTRIBUTES) << "no " << gif;
        DeleteFileW(Wide(gif).c_str());
    }
    // Only an empty directory can be removed, hence the two DeleteFileW calls above.
    RemoveDirectoryW(folder.c_str());
    // Back where it was.
    EXPECT_EQ(platform::FindKnownFolder(platform::KnownFolder::Pictures),
              ShellFolder(CSIDL_MYPICTURES));
}

}  // namespace
}  // namespace cs
