// The program's start on Windows: its arguments in UTF-8, and where its text goes.
//
// Windows keeps the command line in UTF-16; the narrow argv that the C runtime makes of it
// passes through the ANSI code page, which has no "Ω" or "С" and turns "ä" into a byte that
// is no UTF-8. The arguments are taken from the UTF-16 line instead, once, here.
//
// The programs are built for the Windows subsystem, so that a double click opens no console
// beside the display. Text then goes to the console of the program that started this one,
// if there is one, or to the handles it was given (a pipe, a file); with neither, nowhere,
// and what the user must read is shown in a message box.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/text_out.h"

namespace platform {

// The arguments after the program's name, each in UTF-8.
std::vector<std::string> Utf8Arguments();

// Connects stdout and stderr to what there is: the handles this process was started with,
// else the console of the program that started it (a command prompt). Returns whether
// either stream has somewhere to go; if not, the program has no console and must show the
// user's text in a box.
bool ConnectConsole();

// Shows text in a message box with no owner, for a program without a console.
void ShowText(const std::string& utf8, bool is_error);

// Where the program's text goes: stdout and stderr when it has somewhere to go
// (ConnectConsole), else kept, and at the end shown in a box if the user must read it.
class Win32Output {
  public:
    Win32Output();
    Win32Output(const Win32Output&) = delete;
    Win32Output& operator=(const Win32Output&) = delete;

    TextOut& Out() { return console_ ? static_cast<TextOut&>(stdout_) : kept_out_; }
    TextOut& Err() { return console_ ? static_cast<TextOut&>(stderr_) : kept_err_; }

    // Ends the run with the exit code. Without a console a failure's messages are shown,
    // and, for an `answer` (--help, --version), what was asked for; the end text of a run
    // (banner, quotation) answers no question and goes nowhere.
    int End(int exit_code, bool answer);

  private:
    bool console_;
    FileOut stdout_{stdout};
    FileOut stderr_{stderr};
    StringOut kept_out_;
    StringOut kept_err_;
};

}  // namespace platform
