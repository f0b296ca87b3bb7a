// The one place that turns a parsed command line into the machine of the run: the headless
// machine, or the window of the system the program was built for (SDL on Linux, Win32 on
// Windows, the page's canvas on the web). The mains call it; nothing else knows which back
// end runs.
#pragma once

#include <memory>
#include <string>

#include "platform/machine.h"
#include "shell/command_line.h"
#include "shell/screensaver_command.h"

namespace cs {

// Whether the run draws into a window that another program owns (a screensaver daemon's).
bool InHostWindow(const CommandLine& command_line);

// The machine the command line asks for, not yet installed. Returns nullptr with a one-line
// cause in `error` where the back end cannot even be loaded (the SDL module missing); a
// missing display is found only at the switch to graphics (platform::DisplayUnavailable).
std::unique_ptr<platform::Machine> MakeMachine(const CommandLine& command_line, std::string& error);

#ifdef _WIN32
// The machine of a screensaver's window, as the command asks (screensaver_run.h).
std::unique_ptr<platform::Machine> MakeScreenSaverMachine(const ScreenSaverCommand& command,
                                                          const platform::MachineOptions& options);
#endif

}  // namespace cs
