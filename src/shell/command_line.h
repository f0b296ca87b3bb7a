// The command line: the program's own keyword options (Delay:10 ...), their dashed twins
// (--delay 10), and the extra flags of this version, which begin with "--" (those that
// screensaver daemons pass also with one dash).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/recording_format.h"
#include "platform/time_of_day.h"

namespace cs {

struct CommandLine {
    std::vector<std::string> options;  // keyword options, in order
    bool help = false;
    bool version = false;
    bool headless = false;
    bool window = false;  // a resizable window instead of full screen
    unsigned fps = 60;
    bool fps_given = false;  // --fps was given (a host window otherwise draws 30 a second)
    // Drawing into a window that another program owns: --window-id, or --root (the window
    // in XSCREENSAVER_WINDOW, else the root window).
    std::optional<unsigned long> window_id;
    bool root = false;
    // A live wallpaper: the compositor's background layer on every output, no keys.
    bool wallpaper = false;
    std::optional<std::uint64_t> seed;
    std::optional<std::vector<std::string>> keys;  // decoded --keys script, one key press each
    std::optional<unsigned long> frames;
    std::optional<std::string> png;
    std::optional<std::string> gif;
    // The GIF in the 4:3 shape, 320 N x 240 N; without it the exact 320 x 200.
    std::optional<unsigned> gif_scale;
    std::optional<std::string> webp;
    std::optional<std::string> mp4;
    unsigned video_scale = 2;
    // What the recording key records.
    RecordingFormat record_format = RecordingFormat::Gif;
    std::optional<std::string> gallery;
    std::string renderer;
    // The monitor of a full-screen start (or the one a window opens in the middle of), as
    // xrandr --listmonitors numbers them; without it the primary one.
    std::optional<int> monitor;
    platform::TimeOfDay start_time{};  // of the headless virtual clock
};

// Parses the arguments (without the program name). On a wrong flag returns nothing and puts
// a one-line message in `error`.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error);

// The text of --help.
std::string UsageText();

}  // namespace cs
