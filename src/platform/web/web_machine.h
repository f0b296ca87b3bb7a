// The machine in a web page: the Screen or the text mode drawn into the page's <canvas>
// through the colour registers, keys from the page, real time from the browser.
//
// The program's loops block (a pause before every line, a screen waiting for a key); in the
// page every wait yields to the browser instead (under Asyncify), which takes in the events
// and shows the picture meanwhile. The display's refreshes are the browser's own
// (requestAnimationFrame): a wait for the next refresh ends just after the browser's next
// one, and the machine's refresh clock follows their times and rate, so that the program
// draws each frame a refresh ahead of the one that shows it. While the page is hidden the machine
// does not return from its waits at all, so a background tab costs no processor time, and the
// run goes on where it was when the page is shown again.
//
// Nothing outside this folder includes emscripten: the rest of the program sees a Machine.
#pragma once

#include <memory>

#include "platform/real_time_machine.h"

namespace platform {

class WebMachine : public RealTimeMachine {
  public:
    using RealTimeMachine::RealTimeMachine;
    // Pointer presses of the mouse count as a key press (Enter) while this is on: the page
    // asks for it where a click should go on, as on the end screen.
    virtual void SetClicksPressKeys(bool on) = 0;
};

// The machine of the page's canvas (the element with id "canvas"). One at a time.
std::unique_ptr<Machine> CreateWebMachine(const MachineOptions& options);

// Pointer presses of the mouse count as a key press (Enter) on the page's machine while this
// is on (WebMachine::SetClicksPressKeys).
void SetPageClicksPressKeys(bool on);

// Puts the page's picture on the canvas now if the canvas does not show it yet
// (RealTimeMachine::PresentNow), so that what is saved is what is shown.
void PresentPageNow();

// The query of the page's address ("?Mirror=4&..."), or an empty text.
std::string PageQuery();

// Shows text lines below the canvas for readers that cannot see it (and for tests).
void ShowPageMessages(const std::string& text);

}  // namespace platform
