// Time from a program's start to its first picture on an X screen: starts the program, then
// reads the middle of the root window every half millisecond until a pixel there is no longer
// white. The server's root window is white (Xvfb -wr) and the program's first picture, even a
// black one, is not; a full-screen window on a server without a window manager covers the
// root window, and an SDL window has no background of its own, so the root shows white until
// the program presents. Prints the milliseconds, then ends the program.
//
// Usage: chromaswirler_first_picture DISPLAY TIMEOUT_MS PROGRAM [ARGUMENT ...]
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

bool AnyNonWhitePixel(Display* display, Window root, int width, int height) {
    const int w = std::min(width, 320);
    const int h = std::min(height, 240);
    XImage* image =
        XGetImage(display, root, (width - w) / 2, (height - h) / 2, static_cast<unsigned>(w),
                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool lit = false;
    for (int y = 0; y < h && !lit; ++y) {
        for (int x = 0; x < w && !lit; ++x) lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0xFFFFFF;
    }
    XDestroyImage(image);
    return lit;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s DISPLAY TIMEOUT_MS PROGRAM [ARGUMENT ...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(argv[1]);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open display %s\n", argv[1]);
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    if (AnyNonWhitePixel(display, root, width, height)) {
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
        if (AnyNonWhitePixel(display, root, width, height)) {
            milliseconds = std::chrono::duration<double, std::milli>(now - start).count();
            break;
        }
        if (now - start > timeout || waitpid(child, nullptr, WNOHANG) == child) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (milliseconds < 0) {
        std::fprintf(stderr, "no picture within the time\n");
        return 1;
    }
    std::printf("%.1f\n", milliseconds);
    return 0;
}
