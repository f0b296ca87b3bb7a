#include "platform/win32/win32_entry.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, whose macros it needs.
#include <shellapi.h>

#include <cstdint>
#include <cstdio>

namespace platform {

namespace {

std::string Utf8(const wchar_t* wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(length - 1));
    return text;
}

std::wstring Wide(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (length <= 1) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

// A handle that leads somewhere: a console, a pipe or a file. A program started by Explorer
// has none (or one that the C runtime could not open as a descriptor).
bool Leads(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Makes descriptor `fd` and its C stream write to the console.
bool ToConsole(int fd, std::FILE* stream) {
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return false;
    const int opened = _open_osfhandle(reinterpret_cast<std::intptr_t>(console), _O_WRONLY);
    if (opened < 0) {
        CloseHandle(console);
        return false;
    }
    const bool moved = _dup2(opened, fd) == 0;
    _close(opened);
    if (!moved) return false;
    // The C runtime marks the streams of a program started without handles as having no
    // descriptor (-2), and freopen refuses such a stream: it is given its descriptor back.
    stream->_file = fd;
    SetStdHandle(fd == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE,
                 reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
    return true;
}

}  // namespace

std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

bool ConnectConsole() {
    // Ctrl+C (a SIGINT under wine) ends the run as the space bar does, as it did when this
    // was a console program: a windowed program may start with it switched off.
    SetConsoleCtrlHandler(nullptr, FALSE);
    const bool out = Leads(STD_OUTPUT_HANDLE);
    const bool err = Leads(STD_ERROR_HANDLE);
    if (out && err) return true;
    // A stream that was not redirected goes to the starting program's console, as a console
    // program's would: the prompt's, or one this process already has (a program started by
    // a console program may be given its console).
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
        return out || err;
    }
    const bool out_there = out || ToConsole(1, stdout);
    const bool err_there = err || ToConsole(2, stderr);
    return out_there || err_there;
}

void ShowText(const std::string& utf8, bool is_error) {
    std::string text = utf8;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    MessageBoxW(nullptr, Wide(text).c_str(), L"Chromaswirler",
                MB_OK | (is_error ? MB_ICONWARNING : MB_ICONINFORMATION));
}

Win32Output::Win32Output() : console_(ConnectConsole()) {
    // What the program writes is written as it stands: a PNG on stdout, and lines that end in
    // a line feed alone, as on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

int Win32Output::End(int exit_code, bool answer) {
    if (console_) return exit_code;
    if (exit_code != 0 && !kept_err_.str().empty()) ShowText(kept_err_.str(), true);
    if (exit_code == 0 && answer && !kept_out_.str().empty()) ShowText(kept_out_.str(), false);
    return exit_code;
}

}  // namespace platform
