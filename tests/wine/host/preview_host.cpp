// Plays the display settings' part for the screensaver preview test: opens a window, starts
// the screensaver (the path in the first argument) with "/p" and the window's handle, and
// checks that a child window as large as its own appears, and that it follows the host when
// the host is resized. Then it destroys its window and checks that the screensaver ends. Also
// starts it with a malformed and with a dead handle, which must end at once and quietly. Writes
// what it saw; exit code 0 if all was right.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool Failed(const char* what) {
    std::printf("FAILED: %s\n", what);
    std::fflush(stdout);
    return false;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Starts the program; waits for it up to `timeout_ms` while serving this program's window.
bool Start(const std::wstring& command, PROCESS_INFORMATION& process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring line = command;
    return CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process) != 0;
}

bool EndsWithin(const PROCESS_INFORMATION& process, DWORD timeout_ms, DWORD* exit_code) {
    const DWORD until = GetTickCount() + timeout_ms;
    while (GetTickCount() < until) {
        if (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 50, QS_ALLINPUT) ==
            WAIT_OBJECT_0) {
            GetExitCodeProcess(process.hProcess, exit_code);
            return true;
        }
        Pump();
    }
    return false;
}

// What PrintWindow gives of the child's picture: the count of pixels that are not black.
// Only said, not judged: wine 8 gives nothing of a child window of another process (neither
// PrintWindow nor a BitBlt from its device context, which belongs to that process), so the
// preview's picture cannot be compared here; its size is.
void ReportPrintedPixels(HWND child, int width, int height) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const BOOL printed = PrintWindow(child, memory, PW_CLIENTONLY);
    GdiFlush();
    long lit = 0;
    const auto* pixels = static_cast<const unsigned*>(bits);
    for (long i = 0; pixels && i < static_cast<long>(width) * height; ++i) {
        if ((pixels[i] & 0xFFFFFF) != 0) ++lit;
    }
    std::printf("PrintWindow %s, %ld of %d pixels not black\n", printed ? "done" : "failed", lit,
                width * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return Failed("usage: preview_host PATH_OF_SCR") ? 0 : 2;
    const std::wstring saver = std::wstring(L"\"") + argv[1] + L"\"";

    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"PreviewHost";
    RegisterClassW(&window_class);
    RECT frame{0, 0, 152, 112};  // the size of the classic preview's monitor picture
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND host = CreateWindowW(L"PreviewHost", L"Preview host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                              40, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                              nullptr, window_class.hInstance, nullptr);
    if (host == nullptr) return Failed("no host window") ? 0 : 1;
    RECT host_client{};
    GetClientRect(host, &host_client);
    bool ok = true;

    PROCESS_INFORMATION process{};
    const std::wstring handle = std::to_wstring(reinterpret_cast<std::uintptr_t>(host));
    if (!Start(saver + L" /p " + handle, process))
        return Failed("cannot start the screensaver") ? 0 : 1;
    HWND child = nullptr;
    for (DWORD until = GetTickCount() + 15000; child == nullptr && GetTickCount() < until;) {
        Pump();
        child = FindWindowExW(host, nullptr, L"Chromaswirler", nullptr);
        if (child == nullptr) Sleep(20);
    }
    if (child == nullptr) {
        ok = Failed("no child window in the host within 15 s");
    } else {
        RECT child_client{};
        GetClientRect(child, &child_client);
        std::printf("host %ldx%ld, child %ldx%ld\n", host_client.right, host_client.bottom,
                    child_client.right, child_client.bottom);
        if (child_client.right != host_client.right || child_client.bottom != host_client.bottom) {
            ok = Failed("the child is not the host's size");
        }
        if (!(GetWindowLongW(child, GWL_STYLE) & WS_CHILD)) ok = Failed("not a child window");
        // The host is resized, as a settings dialog may be: the child follows.
        for (const SIZE size : {SIZE{200, 150}, SIZE{96, 72}, SIZE{320, 240}}) {
            RECT resized{0, 0, size.cx, size.cy};
            AdjustWindowRect(&resized, WS_OVERLAPPEDWINDOW, FALSE);
            SetWindowPos(host, nullptr, 0, 0, resized.right - resized.left,
                         resized.bottom - resized.top, SWP_NOMOVE | SWP_NOZORDER);
            GetClientRect(host, &host_client);
            bool followed = false;
            for (DWORD until = GetTickCount() + 3000; !followed && GetTickCount() < until;) {
                Pump();
                GetClientRect(child, &child_client);
                followed = child_client.right == host_client.right &&
                           child_client.bottom == host_client.bottom;
                if (!followed) Sleep(20);
            }
            std::printf("host %ldx%ld, child %ldx%ld\n", host_client.right, host_client.bottom,
                        child_client.right, child_client.bottom);
            if (!followed) ok = Failed("the child did not follow the host's size within 3 s");
        }
        ReportPrintedPixels(child, host_client.right, host_client.bottom);
    }
    // Let it draw for a moment, then take the host away.
    for (int i = 0; i < 10; ++i) {
        Pump();
        Sleep(30);
    }
    DestroyWindow(host);
    const DWORD destroyed = GetTickCount();
    DWORD code = 0;
    if (!EndsWithin(process, 5000, &code)) {
        ok = Failed("the screensaver still runs 5 s after its host went");
        TerminateProcess(process.hProcess, 1);
    } else {
        std::printf("ended %lu ms after the host, exit code %lu\n", GetTickCount() - destroyed,
                    code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    // A handle that is no number, and one of a window that is gone: a quiet end at once.
    for (const std::wstring& bad : {std::wstring(L" /p:12abc"), L" /p " + handle}) {
        PROCESS_INFORMATION quiet{};
        if (!Start(saver + bad, quiet)) {
            std::printf("CreateProcess error %lu\n", GetLastError());
            return Failed("cannot start the screensaver") ? 0 : 1;
        }
        if (!EndsWithin(quiet, 5000, &code)) {
            ok = Failed("a preview without a live window did not end");
            TerminateProcess(quiet.hProcess, 1);
        } else if (code == 0) {
            ok = Failed("a preview without a live window ended as a success");
        }
        CloseHandle(quiet.hThread);
        CloseHandle(quiet.hProcess);
    }
    std::printf(ok ? "preview: all right\n" : "preview: FAILED\n");
    std::fflush(stdout);
    return ok ? 0 : 1;
}
