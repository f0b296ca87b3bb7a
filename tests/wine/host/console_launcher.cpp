// Starts a program as Windows starts it from Explorer or from a command prompt, and says what
// the user would have seen.
//
//   console_launcher explorer PROGRAM ARGUMENTS...   no console and no handles, as a double
//       click starts it: every message box the program shows is read ("box: TITLE: TEXT"),
//       then closed with its OK button.
//   console_launcher prompt PROGRAM ARGUMENTS...     no handles, but this program's own
//       console, as a command prompt's: afterwards the console's text is written
//       ("console: LINE" each).
//   console_launcher prompt-ctrl-c PROGRAM ARGUMENTS...   the same, and Ctrl+C is pressed in
//       the console once the program's window is up.
// Last comes "exit: CODE". All of it goes to this program's standard output, in UTF-8.
#include <windows.h>

#include <string>
#include <vector>

namespace {

HANDLE g_report = INVALID_HANDLE_VALUE;

void Report(const std::wstring& line) {
    const std::wstring text = line + L"\n";
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(),
                        length, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(g_report, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

// Line breaks as one "\n", so that a box's text reads as the program wrote it.
std::wstring OneLineFeed(std::wstring text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c != L'\r') out += c;
    }
    return out;
}

struct BoxSearch {
    DWORD process = 0;
    HWND box = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<BoxSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t class_name[32] = {};
    GetClassNameW(window, class_name, 32);
    if (owner == search->process && std::wstring(class_name) == L"#32770" &&
        IsWindowVisible(window)) {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

BOOL CALLBACK FindWindowOf(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<BoxSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && IsWindowVisible(window)) {
        search->box = window;
        return FALSE;
    }
    return TRUE;
}

// Waits for a visible window of the program, then presses Ctrl+C in the console, which
// reaches every program attached to it.
void PressCtrlCOnceItsWindowIsUp(const PROCESS_INFORMATION& process) {
    for (int waited = 0; waited < 30000; waited += 50) {
        BoxSearch search{process.dwProcessId, nullptr};
        EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
        if (search.box != nullptr) break;
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) return;
    }
    Sleep(500);  // the run is in its frames, past its start
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) Report(L"cannot press Ctrl+C");
}

// This program stays: the Ctrl+C is for the one it started.
BOOL WINAPI IgnoreCtrlC(DWORD) {
    return TRUE;
}

// Reads and closes the program's message boxes until it ends.
void ServeBoxes(const PROCESS_INFORMATION& process) {
    for (int waited = 0; waited < 60000; waited += 50) {
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) return;
        BoxSearch search{process.dwProcessId, nullptr};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (search.box == nullptr) continue;
        // A message box's text is its static control of id 0xFFFF.
        const HWND text = GetDlgItem(search.box, 0xFFFF);
        Report(L"box: " + WindowText(search.box) + L": " +
               OneLineFeed(text ? WindowText(text) : L""));
        PostMessageW(search.box, WM_COMMAND, IDOK, 0);
        // Wait for that box to go before looking for the next.
        for (int gone = 0; gone < 5000 && IsWindow(search.box); gone += 20) Sleep(20);
    }
}

void ReportConsole() {
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info)) {
        Report(L"console: (none)");
        return;
    }
    // The rows up to the cursor's, blanks at the ends of lines trimmed.
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, line.data(), static_cast<DWORD>(line.size()),
                                    COORD{0, row}, &read);
        line.resize(read);
        while (!line.empty() && line.back() == L' ') line.pop_back();
        if (row == info.dwCursorPosition.Y && line.empty()) break;
        Report(L"console: " + line);
    }
    CloseHandle(console);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    g_report = GetStdHandle(STD_OUTPUT_HANDLE);
    if (argc < 3) {
        Report(L"usage: console_launcher explorer|prompt PROGRAM ARGUMENTS...");
        return 2;
    }
    const std::wstring how = argv[1];
    std::wstring line;
    for (int i = 2; i < argc; ++i) {
        if (i > 2) line += L' ';
        line += L'"';
        line += argv[i];
        line += L'"';
    }
    // Whatever console this program was given is not the one a double click has.
    FreeConsole();
    const bool prompt = how == L"prompt" || how == L"prompt-ctrl-c";
    if (prompt && !AllocConsole()) {
        Report(L"console: cannot make one");
        return 2;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // No handles at all, as Explorer and a prompt without redirection start a program.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = nullptr;
    startup.hStdError = nullptr;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        Report(L"cannot start " + line);
        return 2;
    }
    if (how == L"prompt-ctrl-c") {
        SetConsoleCtrlHandler(IgnoreCtrlC, TRUE);
        PressCtrlCOnceItsWindowIsUp(process);
    }
    ServeBoxes(process);
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        Report(L"still running");
        TerminateProcess(process.hProcess, 99);
        return 2;
    }
    GetExitCodeProcess(process.hProcess, &code);
    if (prompt) ReportConsole();
    Report(L"exit: " + std::to_wstring(code));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
