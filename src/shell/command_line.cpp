#include "shell/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string_view>
#include <tuple>

#include "export/mp4_encoder.h"
#include "export/webp_encoder.h"
#include "platform/key_script.h"
#include "platform/window_id.h"
#include "shell/options.h"
#include "shell/shown_value.h"

namespace cs {

namespace {

template <typename T>
bool ParseWhole(const std::string& text, T& value, T max = std::numeric_limits<T>::max()) {
    T parsed{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    if (ec != std::errc() || ptr != end || text.empty() || parsed > max) return false;
    value = parsed;
    return true;
}

bool ParseTime(const std::string& text, platform::TimeOfDay& t) {
    // HH:MM or HH:MM:SS
    unsigned h = 0, m = 0, s = 0;
    const auto first = text.find(':');
    if (first == std::string::npos) return false;
    const auto second = text.find(':', first + 1);
    const std::string hh = text.substr(0, first);
    const std::string mm = text.substr(
        first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (!ParseWhole(hh, h, 23u) || !ParseWhole(mm, m, 59u)) return false;
    if (second != std::string::npos && !ParseWhole(text.substr(second + 1), s, 59u)) return false;
    t = {static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(m),
         static_cast<std::uint16_t>(s), 0};
    return true;
}

// What a flag asks of the other flags: one it makes sense only with, or one it cannot be
// given with (a flag the other would silently override or that means nothing beside it).
struct FlagConstraint {
    std::string_view needs;
    std::string_view excludes;
};
constexpr FlagConstraint Needs(std::string_view flag) {
    return {flag, {}};
}
constexpr FlagConstraint Excludes(std::string_view flag) {
    return {{}, flag};
}

// Which builds have a flag. The Windows build draws with its own window code: it has no SDL
// render drivers, and no X11 screensaver daemon starts it.
enum class Served {
    Everywhere,
    // Only where SDL draws on X11; elsewhere it is an unknown flag.
    X11Only,
    // Taken everywhere (a script written for the daemons still runs), listed only where the
    // daemons that pass it are.
    ListedWithX11,
};

#ifdef _WIN32
constexpr bool kX11 = false;
// The window of another program is a Windows window there, the screensaver's preview's.
constexpr std::string_view kWindowIdHelp =
    "draw into the window ID that another program owns, as in\n"
    "the screensaver's preview; read as C's strtoul reads it:\n"
    "decimal, hex after 0x, octal after a 0 (0123 is 83)";
constexpr std::string_view kRootHelp = "cover the screen as the screensaver does";
constexpr std::string_view kOneDashFlags = "-window-id and -root";
#else
constexpr bool kX11 = true;
constexpr std::string_view kWindowIdHelp =
    "draw into the X11 window ID that another program owns,\n"
    "such as a screensaver daemon; read as C's strtoul reads\n"
    "it: decimal, hex after 0x, octal after a 0 (0123 is 83)";
constexpr std::string_view kRootHelp =
    "draw into the window in XSCREENSAVER_WINDOW, else into\n"
    "the root window";
constexpr std::string_view kOneDashFlags = "-window-id, -root and the ignored ones";
#endif

constexpr bool Taken(Served served) {
    return kX11 || served != Served::X11Only;
}
constexpr bool Listed(Served served) {
    return kX11 || served == Served::Everywhere;
}

// One "--" flag: its name, the name of its value in --help (empty for a flag without a value),
// its help text (lines separated by '\n'), what it does to the command line and which other
// flags it needs or excludes. Adding a flag is adding a row: the parser and --help both walk
// this table, so no flag exists without its help text.
struct Flag {
    std::string_view name;
    std::string_view argument;
    std::string_view help;
    // Takes the value (empty for a flag without one); false if the value is wrong.
    bool (*take)(CommandLine& cl, const std::string& value);
    // Also taken with one dash ("-root"), as screensaver daemons write their switches.
    bool one_dash = false;
    FlagConstraint constraint = {};
    Served served = Served::Everywhere;
};

bool Ignore(CommandLine&, const std::string&) {
    return true;
}

// clang-format off
constexpr std::array kFlags = {
    Flag{"--window", "", "start in a resizable window instead of full screen",
         [](CommandLine& cl, const std::string&) { cl.window = true; return true; },
         false, Excludes("--headless")},
    Flag{"--renderer", "NAME",
         "surface (scaled by the processor into the window) or an\n"
         "SDL render driver (software, opengl, ...); by default an\n"
         "accelerated one with a graphics card, else surface",
         [](CommandLine& cl, const std::string& v) { cl.renderer = v; return true; },
         false, Excludes("--headless"), Served::X11Only},
    Flag{"--monitor", "N",
         "full screen on monitor N, numbered from 0 as\n"
         "xrandr --listmonitors lists them (default: the primary);\n"
         "with --window, the window opens in its middle",
         [](CommandLine& cl, const std::string& v) {
             unsigned monitor = 0;
             if (!ParseWhole(v, monitor, 63u)) return false;
             cl.monitor = static_cast<int>(monitor);
             return true;
         },
         false, Excludes("--headless"), Served::X11Only},
    Flag{"--fps", "N", "at most N frames a second (default 60, 30 in a host\n"
         "window; 0 = unpaced)",
         [](CommandLine& cl, const std::string& v) {
             cl.fps_given = true;
             return ParseWhole(v, cl.fps, 1000u);
         }},
    Flag{"--seed", "N", "seed the random generator for a reproducible run",
         [](CommandLine& cl, const std::string& v) {
             std::uint64_t seed = 0;
             if (!ParseWhole(v, seed)) return false;
             cl.seed = seed;
             return true;
         }},
    Flag{"--headless", "",
         "run without a display, on a virtual clock; without --frames\n"
         "the run ends by itself once the --keys are used up (or at\n"
         "once, without any), as if space was pressed",
         [](CommandLine& cl, const std::string&) { cl.headless = true; return true; }},
    Flag{"--keys", "TEXT",
         "headless: type these keys, one per character; escapes:\n"
         "\\0 (start of a cursor or function key: \\0P is Down),\n"
         "\\r Enter, \\e Esc, \\b Backspace, \\t Tab, \\s space,\n"
         "\\\\ backslash, \\xHH any character",
         [](CommandLine& cl, const std::string& v) {
             cl.keys = platform::DecodeKeyScript(v);
             return cl.keys.has_value();
         },
         false, Needs("--headless")},
    Flag{"--time", "HH:MM[:SS]", "headless: time of day at which the virtual clock starts",
         [](CommandLine& cl, const std::string& v) { return ParseTime(v, cl.start_time); },
         false, Needs("--headless")},
    Flag{"--frames", "N", "end the run after the N-th frame, as if space was pressed",
         [](CommandLine& cl, const std::string& v) {
             unsigned long frames = 0;
             if (!ParseWhole(v, frames) || frames == 0) return false;
             cl.frames = frames;
             return true;
         }},
    Flag{"--png", "FILE", "write the last picture shown as an indexed PNG",
         [](CommandLine& cl, const std::string& v) {
             if (v.empty()) return false;
             cl.png = v;
             return true;
         }},
    Flag{"--gif", "FILE",
         "record every frame of the display as an animated GIF\n"
         "(320 x 200, the colours of each frame as shown)",
         [](CommandLine& cl, const std::string& v) {
             if (v.empty()) return false;
             cl.gif = v;
             return true;
         },
         false, Excludes("--gallery")},
    Flag{"--gif-scale", "N",
         "record the GIF at the 4:3 shape of the screen, 320N x 240N\n"
         "(1 to 4; 2 gives 640 x 480)",
         [](CommandLine& cl, const std::string& v) {
             unsigned scale = 0;
             if (!ParseWhole(v, scale, 4u) || scale == 0) return false;
             cl.gif_scale = scale;
             return true;
         },
         false, Needs("--gif")},
    Flag{"--webp", "FILE",
         "record every frame as a lossless animated WebP (the exact\n"
         "colours, every frame kept; about a fifth of the GIF)",
         [](CommandLine& cl, const std::string& v) { cl.webp = v; return !v.empty(); },
         false, Excludes("--gallery")},
    Flag{"--mp4", "FILE",
         "record the display as H.264 video (640 x 400 shown at 4:3;\n"
         "close to the colours, not exact)",
         [](CommandLine& cl, const std::string& v) { cl.mp4 = v; return !v.empty(); },
         false, Excludes("--gallery")},
    Flag{"--video-scale", "N", "repeat the video's pixels N times (2 to 4, default 2)",
         [](CommandLine& cl, const std::string& v) {
             return ParseWhole(v, cl.video_scale, 4u) && cl.video_scale >= 2;
         },
         false, Needs("--mp4")},
    Flag{"--record-format", "F",
         "the recording key's format: gif (default), webp or mp4",
         [](CommandLine& cl, const std::string& v) {
             const auto format = RecordingFormatNamed(v);
             if (format) cl.record_format = *format;
             return format.has_value();
         }},
    Flag{"--gallery", "FILE", "write a contact sheet of all 69 patterns and exit",
         [](CommandLine& cl, const std::string& v) {
             if (v.empty()) return false;
             cl.gallery = v;
             return true;
         },
         false, Excludes("--png")},
    Flag{"--window-id", "ID", kWindowIdHelp,
         [](CommandLine& cl, const std::string& v) {
             cl.window_id = platform::ParseWindowId(v);
             cl.root = false;
             return cl.window_id.has_value();
         }, true},
    Flag{"--root", "", kRootHelp,
         [](CommandLine& cl, const std::string&) {
             cl.root = true;
             cl.window_id.reset();
             return true;
         }, true},
    Flag{"--wallpaper", "", "show the display as the desktop's live wallpaper on every\n"
         "output (Wayland compositors with a background layer); no\n"
         "keys, 30 frames a second unless --fps; ends on SIGTERM",
         [](CommandLine& cl, const std::string&) { cl.wallpaper = true; return true; },
         false, Excludes("--headless"), Served::X11Only},
    Flag{"--install", "", "ignored (screensaver daemons pass it)", Ignore, true, {},
         Served::ListedWithX11},
    Flag{"--noinstall", "", "ignored (screensaver daemons pass it)", Ignore, true, {},
         Served::ListedWithX11},
    Flag{"--mono", "", "ignored (screensaver daemons pass it)", Ignore, true, {},
         Served::ListedWithX11},
    Flag{"--visual", "NAME", "ignored (screensaver daemons pass it)", Ignore, true, {},
         Served::ListedWithX11},
    Flag{"--help", "", "show this text",
         [](CommandLine& cl, const std::string&) { cl.help = true; return true; }},
    Flag{"--version", "", "show the version",
         [](CommandLine& cl, const std::string&) { cl.version = true; return true; }},
};
// clang-format on

constexpr bool IsAFlag(std::string_view name) {
    for (const Flag& flag : kFlags) {
        if (flag.name == name) return true;
    }
    return false;
}

// Every row is a flag of two hyphens with a help text, and no name comes twice.
constexpr bool FlagsAreWellFormed() {
    for (std::size_t i = 0; i < kFlags.size(); ++i) {
        if (!kFlags[i].name.starts_with("--") || kFlags[i].help.empty()) return false;
        // The flags a flag needs or excludes are flags of this table.
        const FlagConstraint& constraint = kFlags[i].constraint;
        if (!constraint.needs.empty() && !IsAFlag(constraint.needs)) return false;
        if (!constraint.excludes.empty() && !IsAFlag(constraint.excludes)) return false;
        for (std::size_t j = i + 1; j < kFlags.size(); ++j) {
            if (kFlags[i].name == kFlags[j].name) return false;
        }
    }
    return true;
}
static_assert(FlagsAreWellFormed());

// The help columns: the flag (or keyword) from column 3, its text from column 3 + width.
constexpr std::size_t kKeywordColumn = 13;
constexpr std::size_t kFlagColumn = 18;

void AppendHelpRow(std::string& out, std::string_view left, std::string_view help,
                   std::size_t width) {
    std::string line = "  " + std::string(left);
    line.resize(std::max(line.size() + 1, 2 + width), ' ');
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = help.find('\n', start);
        out += line;
        out += help.substr(start, end == std::string_view::npos ? end : end - start);
        out += '\n';
        if (end == std::string_view::npos) break;
        start = end + 1;
        line.assign(2 + width, ' ');
    }
}

// The flag of that name: "--name", or "-name" for one that daemons write with one dash.
const Flag* FindFlag(std::string_view name) {
    const bool one_dash = name.rfind("--", 0) != 0;
    for (const Flag& flag : kFlags) {
        if (!Taken(flag.served)) continue;
        if (one_dash ? flag.one_dash && flag.name.substr(1) == name : flag.name == name) {
            return &flag;
        }
    }
    return nullptr;
}

// The keyword option whose twin that is: "--delay", or "-delay".
const KeywordOption* FindTwin(std::string_view name) {
    if (name.rfind("--", 0) == 0) name.remove_prefix(1);
    for (const KeywordOption& k : KeywordOptions()) {
        if (k.twin.substr(1) == name) return &k;
    }
    return nullptr;
}

// A line of the dashed twins for --help, such as "--delay N", wrapped at 79 columns.
void AppendTwins(std::string& out) {
    std::size_t column = 0;
    for (const KeywordOption& k : KeywordOptions()) {
        const std::string_view value = k.usage.substr(k.usage.find(':') + 1);
        const std::size_t width = 2 + k.twin.size() + 1 + value.size();
        if (column > 0 && column + width > 79) {
            out.push_back('\n');
            column = 0;
        }
        out.append(2, ' ').append(k.twin).append(1, ' ').append(value);
        column += width;
    }
    out.push_back('\n');
}

}  // namespace

std::string UsageText() {
    std::string out = R"(Usage: chromaswirler [KEYWORD:VALUE ...] [--FLAG ...]

A full-screen animated colour-pattern display. Keys while it runs: O opens the
configuration screen, P the pattern selection screen, the space bar ends the
program, any other key shows the next pattern. Alt+Enter toggles full screen.
PrintScreen or Ctrl+S saves the picture in the pictures folder (xdg-user-dir
PICTURES, else the home folder); Shift+PrintScreen or Ctrl+Shift+S starts and
stops a recording there (a GIF, or as --record-format says).

Keyword options (case matters):
)";
    for (const KeywordOption& k : KeywordOptions()) {
        AppendHelpRow(out, k.usage, k.help, kKeywordColumn);
    }
    out +=
        "\nTheir dashed twins, read the same way (--delay 10 is Delay:10), also with one\n"
        "dash or with '=' (-mirror 4, --mirror=4):\n";
    AppendTwins(out);
    out += "\nFlags (" + std::string(kOneDashFlags) + " also with one dash):\n";
    for (const Flag& flag : kFlags) {
        if (!Listed(flag.served)) continue;
        const std::string left = std::string(flag.name) + (flag.argument.empty() ? "" : " ") +
                                 std::string(flag.argument);
        AppendHelpRow(out, left, flag.help, kFlagColumn);
    }
    return out;
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error) {
    CommandLine cl;
    std::vector<std::string_view> given_flags;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg.size() < 2 || arg[0] != '-') {
            cl.options.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::optional<std::string> value;
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (const KeywordOption* twin = FindTwin(name)) {
            if (!value) {
                if (i + 1 >= arguments.size()) {
                    error = "chromaswirler: " + name + " needs a value";
                    return std::nullopt;
                }
                value = arguments[++i];
            }
            // Read later with the keyword options, as the keyword option it stands for.
            cl.options.push_back(std::string(twin->keyword) + *value);
            continue;
        }
        const Flag* flag = FindFlag(name);
        if (flag == nullptr && name.rfind("--", 0) != 0) {
            // One of our own flags written with one dash ("-headless") would be skipped as
            // any unknown word is, and the run would start as another one than was meant
            // (full screen instead of a headless export): it is refused with the right name.
            if (const Flag* meant = FindFlag("-" + name)) {
                error = "chromaswirler: " + ShownName(name) +
                        " is written with two dashes: " + std::string(meant->name);
                return std::nullopt;
            }
            // Any other one-dash word is an argument like any other, which the keyword options
            // read or skip.
            cl.options.push_back(arg);
            continue;
        }
        if (flag == nullptr) {
            error = "chromaswirler: unknown flag " + ShownName(name) + " (see --help)";
            return std::nullopt;
        }
        if (flag->argument.empty()) {
            if (value) {
                error = "chromaswirler: " + name + " takes no value";
                return std::nullopt;
            }
            value.emplace();
        } else if (!value) {
            if (i + 1 >= arguments.size()) {
                error = "chromaswirler: " + name + " needs a value";
                return std::nullopt;
            }
            value = arguments[++i];
        }
        given_flags.push_back(flag->name);
        if (!flag->take(cl, *value)) {
            error = "chromaswirler: " + name + ": invalid value " + ShownValue(*value);
            return std::nullopt;
        }
    }
    // Which flags go together is checked once all are known, so that the order of the
    // arguments does not matter; the first row of the table that objects is the line shown.
    const auto given = [&given_flags](std::string_view name) {
        return std::find(given_flags.begin(), given_flags.end(), name) != given_flags.end();
    };
    for (const Flag& flag : kFlags) {
        if (!given(flag.name)) continue;
        const FlagConstraint& constraint = flag.constraint;
        if (!constraint.needs.empty() && !given(constraint.needs)) {
            error = "chromaswirler: " + std::string(flag.name) + " works only with " +
                    std::string(constraint.needs);
            return std::nullopt;
        }
        if (!constraint.excludes.empty() && given(constraint.excludes)) {
            error = "chromaswirler: " + std::string(flag.name) + " cannot be used with " +
                    std::string(constraint.excludes);
            return std::nullopt;
        }
    }
    // A recording this build cannot make is refused before anything runs.
    const auto lacks = [](RecordingFormat format) {
        return (format == RecordingFormat::WebP && !WebPAvailable()) ||
               (format == RecordingFormat::Mp4 && !Mp4Available());
    };
    for (const auto& [asked, format, flag] :
         {std::tuple{cl.webp.has_value(), RecordingFormat::WebP, "--webp"},
          std::tuple{cl.mp4.has_value(), RecordingFormat::Mp4, "--mp4"},
          std::tuple{given("--record-format"), cl.record_format, "--record-format"}}) {
        if (asked && lacks(format)) {
            error = std::string("chromaswirler: ") + flag + ": this build has no " +
                    (format == RecordingFormat::Mp4 ? "video" : "WebP");
            return std::nullopt;
        }
    }
    // A window of another program's (or the wallpaper) has its place already.
    if ((cl.window_id || cl.root || cl.wallpaper) && (cl.headless || cl.window || cl.monitor)) {
        error = std::string("chromaswirler: ") +
                (cl.wallpaper ? "--wallpaper"
                 : cl.root    ? "--root"
                              : "--window-id") +
                " cannot be used with " +
                (cl.headless ? "--headless"
                 : cl.window ? "--window"
                             : "--monitor");
        return std::nullopt;
    }
    if (cl.wallpaper && (cl.window_id || cl.root)) {
        error = std::string("chromaswirler: --wallpaper cannot be used with ") +
                (cl.root ? "--root" : "--window-id");
        return std::nullopt;
    }
    return cl;
}

}  // namespace cs
