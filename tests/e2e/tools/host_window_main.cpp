// A host window for trying the program by hand and for the CPU measurements: creates a
// window of the given size on $DISPLAY, writes its ID in decimal, then reads commands from
// stdin ("resize W H", "destroy") until stdin closes.
//   host_window 1920 1080
#include <cstdlib>
#include <iostream>
#include <string>

#include "e2e/host_window.h"

int main(int argc, char** argv) {
    const int width = argc > 1 ? std::atoi(argv[1]) : 640;
    const int height = argc > 2 ? std::atoi(argv[2]) : 480;
    const char* display = std::getenv("DISPLAY");
    cs::e2e::HostWindow window;
    std::string error;
    if (!window.Create(display ? display : "", width, height, error)) {
        std::cerr << "host_window: " << error << '\n';
        return 1;
    }
    std::cout << window.Id() << std::endl;
    for (std::string command; std::cin >> command;) {
        if (command == "resize") {
            int w = 0, h = 0;
            std::cin >> w >> h;
            window.Resize(w, h);
        } else if (command == "destroy") {
            window.Destroy();
        }
        std::cout << "ok" << std::endl;
    }
    return 0;
}
