// The resources of the two Windows programs, read back by Windows itself: the manifest that
// asks for UTF-8 file names and the monitor's own pixels, the icon Explorer shows, the
// version information, the screensaver's name, and the subsystem that opens no console.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The programs beside the test's build of chromaswirler.exe, as Windows names them.
std::wstring ProgramPath(const std::wstring& name) {
    // The test's binary path is cut after its last '/' and put on drive Z:, so
    // "/b/chromaswirler.exe" with the name "chromaswirler.scr" gives "Z:/b/chromaswirler.scr".
    // Each byte is widened by itself, which suits an ASCII path.
    std::string unix_path = CHROMASWIRLER_BINARY;
    unix_path = unix_path.substr(0, unix_path.rfind('/') + 1);
    return L"Z:" + std::wstring(unix_path.begin(), unix_path.end()) + name;
}

// A file that cannot be opened gives an empty string, not an error, so callers check the size
// before they use the bytes.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Holds a program mapped as data, so none of its code runs while its resources are read. A failed
// load leaves a null handle; tests assert Loaded() first, because Windows would search the test's
// own executable for a null module.
class Resources {
  public:
    explicit Resources(const std::wstring& path)
        : module_(LoadLibraryExW(path.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~Resources() {
        if (module_) FreeLibrary(module_);
    }
    // The destructor frees the handle, so a copy would free it a second time.
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    bool Loaded() const { return module_ != nullptr; }

    // The bytes of one resource; empty if there is none.
    std::string Bytes(const wchar_t* type, const wchar_t* name) const {
        // FindResourceW wants the name before the type, the reverse of this method's own order.
        const HRSRC found = FindResourceW(module_, name, type);
        if (!found) return {};
        const HGLOBAL loaded = LoadResource(module_, found);
        const auto* data = static_cast<const char*>(LockResource(loaded));
        // The locked pointer leads into the mapped module. Copying the bytes lets the result
        // outlive this object.
        return data ? std::string(data, SizeofResource(module_, found)) : std::string();
    }

    std::wstring String(unsigned id) const {
        wchar_t text[256] = {};
        const int length = LoadStringW(module_, id, text, 256);
        // LoadStringW returns the characters copied without the terminator, and 0 when there is no
        // such string, which gives an empty result here.
        return std::wstring(text, static_cast<std::size_t>(std::max(length, 0)));
    }

  private:
    HMODULE module_;
};

// The icon directory of a group icon resource: one entry per image.
#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width;  // 0 is 256
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bit_count;
    DWORD bytes;
    // Packing to 2 ends the entry after this field, at 14 bytes. Default alignment would pad it to
    // 16, and every entry after the first would be read from the wrong place.
    WORD id;  // of the RT_ICON resource
};
#pragma pack(pop)

// Looks a key up in the one language and character set block that the path names; a key that is
// absent there gives an empty string. The value found lies inside info, so it is copied and not
// freed.
std::wstring VersionString(const std::vector<BYTE>& info, const std::wstring& key) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = L"\\StringFileInfo\\040904B0\\" + key;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return {};
    return std::wstring(static_cast<const wchar_t*>(value));
}

// The parameter is a program's file name, so each test below runs once for the .exe and once for
// the .scr.
class ResourcesTest : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(ResourcesTest, TheManifestAsksForUtf8AndTheMonitorsOwnPixels) {
    Resources resources(ProgramPath(GetParam()));
    ASSERT_TRUE(resources.Loaded());
    const std::string manifest = resources.Bytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty()) << "no manifest of id 1, which Windows reads at start";
    // These are plain text searches, so attribute order and spacing must match too. The '<' after
    // a value ties it to its end: "true/pm" followed by anything else would not be found.
    for (const char* wanted :
         {"<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8<",
          "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
          "PerMonitorV2<",
          "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm<",
          "processorArchitecture=\"amd64\"", "version=\"5.0.0.0\""}) {
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
    }
}

TEST_P(ResourcesTest, TheIconIsTheLinuxIconInTheSizesExplorerAsksFor) {
    Resources resources(ProgramPath(GetParam()));
    ASSERT_TRUE(resources.Loaded());
    const std::string group = resources.Bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    ASSERT_GE(group.size(), 6u);
    // The directory starts with three 16-bit words, and the last of them is the image count, low
    // byte first. The size check above makes bytes 4 and 5 readable.
    const auto count = static_cast<std::size_t>(static_cast<unsigned char>(group[4]) |
                                                static_cast<unsigned char>(group[5]) << 8);
    // For the four images expected below this is 6 + 4 * 14 = 62 bytes. The exact match also keeps
    // the copies in the loop inside the string.
    ASSERT_EQ(group.size(), 6 + count * sizeof(GroupIconEntry));
    std::vector<int> sizes;
    for (std::size_t i = 0; i < count; ++i) {
        GroupIconEntry entry{};
        // The entries start 6 bytes into a character buffer, so they are copied out rather than
        // read through a cast pointer that might be misaligned.
        std::memcpy(&entry, group.data() + 6 + i * sizeof(GroupIconEntry), sizeof entry);
        const int size = entry.width == 0 ? 256 : entry.width;
        sizes.push_back(size);
        const std::string image = resources.Bytes(RT_ICON, MAKEINTRESOURCEW(entry.id));
        ASSERT_EQ(image.size(), entry.bytes) << size;
        // Windows itself makes an icon of it, at its own size.
        const HICON icon = CreateIconFromResourceEx(
            reinterpret_cast<BYTE*>(const_cast<char*>(image.data())),
            static_cast<DWORD>(image.size()), TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
        EXPECT_NE(icon, nullptr) << size;
        if (icon) DestroyIcon(icon);
        if (size == 256) {
            // The largest is the very PNG file the Linux installation puts in place.
            const std::string linux_icon = ReadFile(std::string(CHROMASWIRLER_SOURCE_DIR) +
                                                    "/data/icons/hicolor/256x256/apps/"
                                                    "chromaswirler.png");
            ASSERT_FALSE(linux_icon.empty());
            EXPECT_TRUE(image == linux_icon) << "the 256-pixel icon is not the Linux one";
        }
    }
    // The comparison covers the order as well: the directory must list its images from small to
    // large.
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
}

TEST_P(ResourcesTest, TheVersionInformationNamesTheProductItsVersionAndLicence) {
    const std::wstring path = ProgramPath(GetParam());
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The pointer set here leads into info, which must stay alive and unchanged while fixed is
    // used.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwProductVersionMS, static_cast<DWORD>(MAKELONG(0, 5)));  // 5.0
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(VersionString(info, L"ProductName"), L"Chromaswirler");
    EXPECT_EQ(VersionString(info, L"ProductVersion"), L"5.0");
    // The name must be the program's own, so the two programs cannot share one identical version
    // block.
    EXPECT_EQ(VersionString(info, L"OriginalFilename"), GetParam());
    EXPECT_NE(VersionString(info, L"LegalCopyright").find(L"MIT licence"), std::wstring::npos);
}

TEST_P(ResourcesTest, TheProgramIsWindowedAndNamesItselfForTheScreenSaverSettings) {
    const std::wstring path = ProgramPath(GetParam());
    // Takes the "Z:" off again, since ReadFile is given the path without a drive.
    std::string unix_path(path.begin() + 2, path.end());
    const std::string image = ReadFile(unix_path);
    ASSERT_GT(image.size(), 0x40u);
    DWORD header = 0;
    // The four bytes at 0x3C hold the offset of the PE header. The check for more than 0x40 bytes
    // ensures that they exist, and the next one that the whole header does.
    std::memcpy(&header, image.data() + 0x3C, sizeof header);
    IMAGE_NT_HEADERS64 nt{};
    ASSERT_GE(image.size(), header + sizeof nt);
    std::memcpy(&nt, image.data() + header, sizeof nt);
    EXPECT_EQ(nt.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
    // A windowed program: started by a double click, it opens no console.
    EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    Resources resources(path);
    ASSERT_TRUE(resources.Loaded());
    // String 1 is where Windows looks for the name it lists a screensaver under.
    EXPECT_EQ(resources.String(1), L"Chromaswirler");
}

INSTANTIATE_TEST_SUITE_P(Programs, ResourcesTest,
                         ::testing::Values(L"chromaswirler.exe", L"chromaswirler.scr"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // file names with their dots cannot serve.
                             return std::wstring(info.param) == L"chromaswirler.exe" ? "Exe"
                                                                                     : "Scr";
                         });

}  // namespace
