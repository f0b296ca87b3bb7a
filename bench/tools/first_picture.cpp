// Time from a program's start to its first picture on an X screen: starts the program, then
// reads the middle of the root window every half millisecond until a pixel there is no longer
// white. The server's root window is white (Xvfb -wr) and the program's first picture, even a
// black one, is not; a full-screen window on a server without a window manager covers the
// root window, and an SDL window has no background of its own, so the root shows white until
// the program presents. Prints the milliseconds, then ends the program.
//
// With --window ID it watches the middle of that window instead (a host window the program is
// told to draw into): the first picture is the first change from what the window showed before
// the start, its own background.
//
// Usage: chromaswirler_first_picture [--window ID] DISPLAY TIMEOUT_MS PROGRAM [ARGUMENT ...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The middle of the window, at most 320 x 240 pixels of it.
XImage* Middle(Display* display, Window window, int width, int height) {
    const int w = std::min(width, 320);
    const int h = std::min(height, 240);
    return XGetImage(display, window, (width - w) / 2, (height - h) / 2, static_cast<unsigned>(w),
                     static_cast<unsigned>(h), AllPlanes, ZPixmap);
}

// Whether any pixel of the window's middle differs from the same pixel of `before`, or from
// white when there is no `before`.
bool AnyChangedPixel(Display* display, Window window, int width, int height, const XImage* before) {
    XImage* image = Middle(display, window, width, height);
    if (image == nullptr) return false;
    bool lit = false;
    for (int y = 0; y < image->height && !lit; ++y) {
        for (int x = 0; x < image->width && !lit; ++x) {
            const unsigned long blank =
                before != nullptr ? XGetPixel(const_cast<XImage*>(before), x, y) : 0xFFFFFF;
            lit = (XGetPixel(image, x, y) & 0xFFFFFF) != (blank & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return lit;
}

}  // namespace

int main(int argc, char** argv) {
    Window host = 0;
    if (argc > 2 && std::string(argv[1]) == "--window") {
        host = std::strtoul(argv[2], nullptr, 0);
        argv += 2;
        argc -= 2;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s [--window ID] DISPLAY TIMEOUT_MS PROGRAM [ARGUMENT ...]\n",
                     argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(argv[1]);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open display %s\n", argv[1]);
        return 2;
    }
    Window watched = DefaultRootWindow(display);
    int width = DisplayWidth(display, DefaultScreen(display));
    int height = DisplayHeight(display, DefaultScreen(display));
    XImage* before = nullptr;
    if (host != 0) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, host, &attributes) == 0) {
            std::fprintf(stderr, "no window 0x%lx\n", host);
            return 2;
        }
        watched = host;
        width = attributes.width;
        height = attributes.height;
        before = Middle(display, watched, width, height);
        if (before == nullptr) {
            std::fprintf(stderr, "cannot read window 0x%lx\n", host);
            return 2;
        }
    } else if (AnyChangedPixel(display, watched, width, height, nullptr)) {
        std::fprintf(stderr, "the root window is not white (start Xvfb with -wr)\n");
        return 2;
    }
    const auto timeout = std::chrono::milliseconds(std::atol(argv[2]));

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("DISPLAY", argv[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[3], argv + 3);
        _exit(127);
    }
    double milliseconds = -1;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (AnyChangedPixel(display, watched, width, height, before)) {
            milliseconds = std::chrono::duration<double, std::milli>(now - start).count();
            break;
        }
        if (now - start > timeout || waitpid(child, nullptr, WNOHANG) == child) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    if (before != nullptr) XDestroyImage(before);
    XCloseDisplay(display);
    if (milliseconds < 0) {
        std::fprintf(stderr, "no picture within the time\n");
        return 1;
    }
    std::printf("%.1f\n", milliseconds);
    return 0;
}
