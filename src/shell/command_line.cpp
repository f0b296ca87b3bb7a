#include "shell/command_line.h"

#include <charconv>
#include <limits>

#include "platform/key_script.h"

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

}  // namespace

std::string UsageText() {
    return R"(Usage: chromaswirler [KEYWORD:VALUE ...] [--FLAG ...]

A full-screen animated colour-pattern display. Keys while it runs: O opens the
configuration screen, P the pattern selection screen, the space bar ends the
program, any other key shows the next pattern. Alt+Enter toggles full screen.

Keyword options (case matters):
  Delay:N      pause before each drawn line, 0 to 255 ms (default 0)
  LPS:N        lines drawn per palette shift, 1 to 159 (default 100)
  Mirror:N     mirror mode, 1 to 9 (default 1)
  Res:WORD     High, Medium or Low (default High)
  Palette:WORD Simple, Tricolor or Bars (default Tricolor)
  Timer:N      minutes per pattern, 0 to 255 (default 1)
  Quotes:WORD  On or Off: a quotation at exit (default On)
  Pattern:N    the first pattern, 0 to 68 (default random)
  Static:N     static level, 0 to 255 (default 0)

Flags:
  --window          start in a resizable window instead of full screen
  --renderer NAME   SDL render driver (software, opengl, opengles2, ...); by
                    default an accelerated one, never emulated OpenGL
  --fps N           at most N frames a second (default 60; 0 = unpaced)
  --seed N          seed the random generator for a reproducible run
  --headless        run without a display, on a virtual clock
  --keys TEXT       headless: type these keys, one per character; escapes:
                    \0 (start of a cursor or function key: \0P is Down),
                    \r Enter, \e Esc, \b Backspace, \t Tab, \s space,
                    \\ backslash, \xHH any character
  --time HH:MM[:SS] headless: time of day at which the virtual clock starts
  --frames N        end the run after the N-th frame, as if space was pressed
  --png FILE        write the last picture shown as an indexed PNG
  --gallery FILE    write a contact sheet of all 69 patterns and exit
  --help            show this text
  --version         show the version
)";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error) {
    CommandLine cl;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg.rfind("--", 0) != 0) {
            cl.options.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inline_value;
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
        }
        const auto value = [&]() -> std::optional<std::string> {
            if (inline_value) return inline_value;
            if (i + 1 < arguments.size()) return arguments[++i];
            error = "chromaswirler: " + name + " needs a value";
            return std::nullopt;
        };
        const auto bad = [&](const std::string& v) {
            error = "chromaswirler: " + name + ": invalid value '" + v + "'";
            return std::nullopt;
        };
        const bool takes_value = name == "--fps" || name == "--seed" || name == "--keys" ||
                                 name == "--frames" || name == "--png" || name == "--gallery" ||
                                 name == "--renderer" || name == "--time";
        if (!takes_value && inline_value) {
            error = "chromaswirler: " + name + " takes no value";
            return std::nullopt;
        }
        if (name == "--help") {
            cl.help = true;
        } else if (name == "--version") {
            cl.version = true;
        } else if (name == "--headless") {
            cl.headless = true;
        } else if (name == "--window") {
            cl.window = true;
        } else if (takes_value) {
            const auto v = value();
            if (!v) return std::nullopt;
            if (name == "--fps") {
                if (!ParseWhole(*v, cl.fps, 1000u)) return bad(*v);
            } else if (name == "--seed") {
                std::uint64_t seed = 0;
                if (!ParseWhole(*v, seed)) return bad(*v);
                cl.seed = seed;
            } else if (name == "--keys") {
                cl.keys = platform::DecodeKeyScript(*v);
                if (!cl.keys) return bad(*v);
            } else if (name == "--frames") {
                unsigned long frames = 0;
                if (!ParseWhole(*v, frames) || frames == 0) return bad(*v);
                cl.frames = frames;
            } else if (name == "--png") {
                if (v->empty()) return bad(*v);
                cl.png = *v;
            } else if (name == "--gallery") {
                if (v->empty()) return bad(*v);
                cl.gallery = *v;
            } else if (name == "--renderer") {
                cl.renderer = *v;
            } else if (name == "--time") {
                if (!ParseTime(*v, cl.start_time)) return bad(*v);
            }
        } else {
            error = "chromaswirler: unknown flag " + name + " (see --help)";
            return std::nullopt;
        }
    }
    if (cl.keys && !cl.headless) {
        error = "chromaswirler: --keys works only with --headless";
        return std::nullopt;
    }
    return cl;
}

}  // namespace cs
