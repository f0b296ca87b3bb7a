#include "platform/web/web_machine.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>

#include "platform/presentation.h"
#include "platform/web/web_canvas_presenter.h"
#include "platform/web/web_keys.h"

// clang-format off
// Returns only once the page is visible: at once if it is, else at its next visibility
// change that shows it. Nothing runs meanwhile.
EM_ASYNC_JS(void, chromaswirler_wait_until_visible, (), {
    if (!document.hidden) return;
    await new Promise(function(resolve) {
        function shown() {
            if (document.hidden) return;
            document.removeEventListener("visibilitychange", shown);
            resolve();
        }
        document.addEventListener("visibilitychange", shown);
    });
});

EM_JS(int, chromaswirler_page_hidden, (), { return document.hidden ? 1 : 0; });

// The browser's refreshes, for the machine to follow. A wait for the next refresh asks for a
// requestAnimationFrame; its callback puts the newest picture on the canvas, notes the
// refresh (Module.refreshSerial counts those noted, Module.refreshTime is the last one's
// time, never after the time it was noted) and lets the program go on in a task of its own,
// after the browser has drawn the refresh: the program's work is never in the refresh.
EM_JS(void, chromaswirler_follow_refreshes, (), {
    if (Module["waitForRefresh"]) return;
    Module["refreshSerial"] = 0;
    Module["refreshTime"] = 0;
    var waiter = null;
    var asked = false;
    var channel = new MessageChannel();
    channel.port1.onmessage = function() {
        var wake = waiter;
        waiter = null;
        if (wake) wake();
    };
    function refreshed(time) {
        asked = false;
        if (Module["flushPicture"]) Module["flushPicture"]();
        Module["refreshTime"] = Math.min(time, performance.now());
        Module["refreshSerial"] += 1;
        if (waiter) channel.port2.postMessage(0);
    }
    Module["askForRefresh"] = function() {
        if (!asked) {
            asked = true;
            requestAnimationFrame(refreshed);
        }
    };
    Module["waitForRefresh"] = function(wake) {
        waiter = wake;
        Module["askForRefresh"]();
    };
    Module["stopWaitingForRefresh"] = function() { waiter = null; };
});

// Returns after the browser's next refresh, or after the milliseconds if none comes by then
// (a browser that stops refreshing a page it still calls visible).
EM_ASYNC_JS(void, chromaswirler_wait_for_refresh, (double longest_ms), {
    await new Promise(function(resolve) {
        var timer = setTimeout(function() {
            Module["stopWaitingForRefresh"]();
            resolve();
        }, longest_ms);
        Module["waitForRefresh"](function() {
            clearTimeout(timer);
            resolve();
        });
    });
});

EM_JS(int, chromaswirler_refresh_serial, (), { return Module["refreshSerial"]; });
EM_JS(void, chromaswirler_ask_for_refresh, (), { Module["askForRefresh"](); });
EM_JS(double, chromaswirler_refresh_time, (), { return Module["refreshTime"]; });

// The frame log of the page (real_time_machine.h), for benchmarks: its lines go to the array
// Module.frameLog if the page has one.
EM_JS(void, chromaswirler_frame_log_line, (const char* line), {
    if (Array.isArray(Module["frameLog"])) Module["frameLog"].push(UTF8ToString(line));
});

EM_JS(char*, chromaswirler_page_query, (), {
    var query = location.search || "";
    var size = lengthBytesUTF8(query) + 1;
    var text = _malloc(size);
    stringToUTF8(query, text, size);
    return text;
});

EM_JS(void, chromaswirler_show_messages, (const char* text), {
    var element = document.getElementById("messages");
    if (element) element.textContent = UTF8ToString(text);
});
// clang-format on

namespace platform {

namespace {

// A time of the browser's monotonic clock (performance.now), in milliseconds with a fraction.
SteadyTime PageTime(double ms) {
    return SteadyTime(std::chrono::duration_cast<SteadyTime::duration>(
        std::chrono::duration<double, std::milli>(ms)));
}

SteadyTime PageNow() {
    return PageTime(emscripten_get_now());
}

double Milliseconds(Nanoseconds d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

RealTimeOptions PageTiming() {
    RealTimeOptions timing;
    timing.time_source = &PageNow;
    // A browser wakes a sleeping page no sooner than it likes (a few milliseconds at best).
    timing.pauses_keep_one_schedule = true;
    timing.frame_log_line = &chromaswirler_frame_log_line;
    return timing;
}

class PageMachine;
// The machine that the page's pointer presses go to (chromaswirler_pointer_pressed).
PageMachine* g_page_machine = nullptr;

// The machine of the page: the real-time machine's loop (real_time_machine.h) on the
// browser's events and clock, every sleep a yield to the browser, and the canvas as its
// display, there from the start.
class PageMachine final : public WebMachine {
  public:
    explicit PageMachine(const MachineOptions& options) : WebMachine(options, PageTiming()) {
        // The refresh clock of the page, against which --fps paces the frames as in a
        // window: the usual 60 refreshes a second of a monitor until the browser's own
        // refreshes are seen, then theirs (TakeEvents).
        DisplayAlreadyOpen(kRefreshRate);
        chromaswirler_follow_refreshes();
        g_page_machine = this;
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKeyDown);
    }
    ~PageMachine() override {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        if (g_page_machine == this) g_page_machine = nullptr;
    }

    void SetClicksPressKeys(bool on) override { clicks_press_keys_ = on; }

    // A touch on the picture is a key that shows the next pattern; a click of the mouse is
    // one only where the page asks for it (a double click is for full screen).
    void PointerPressed(bool touch) {
        if (touch || clicks_press_keys_) Keys().Press("\r");
    }

  private:
    static constexpr double kRefreshRate = 60;

    double OpenDisplay() override { return kRefreshRate; }  // never called: the canvas is there

    // The keys arrive through OnKeyDown while the page has control. A run that has not given
    // the page back to the browser for a whole refresh (unpaced frames, --fps 0) gives it back
    // here for a moment: only then does the browser show the canvas and deliver keys. While
    // the page is hidden the run waits here, and the canvas is drawn afresh when it is shown.
    // A refresh of the browser's since the last serve sets the refresh clock by it.
    void TakeEvents() override {
        if (chromaswirler_page_hidden()) {
            chromaswirler_wait_until_visible();
            ForgetShownPicture();
        }
        if (CurrentTime() - last_yield_ > Clock().Period()) Yield(0);
        const int serial = chromaswirler_refresh_serial();
        if (serial != followed_refresh_) {
            followed_refresh_ = serial;
            const SteadyTime start = PageTime(chromaswirler_refresh_time());
            refresh_period_.RefreshBegan(start);
            RefreshBegan(start, refresh_period_.Period());
        }
    }

    // Gives the page to the browser until about the time. A sleep until the next refresh
    // (the next frame's, a screen's retrace, a key's) ends at the browser's own next refresh,
    // so that what the program draws next is drawn at once after the browser took the picture
    // before, a whole refresh ahead of the one that shows it; a timer would wake the program
    // as the browser likes, now and then just after its refresh instead of just before. A
    // shorter sleep (a pause between lines) is a timer's.
    void SleepUntil(SteadyTime until, Wake) override {
        const SteadyTime now = CurrentTime();
        if (until >= Clock().NextStart(now)) {
            chromaswirler_wait_for_refresh(Milliseconds(until - now + Clock().Period()));
            last_yield_ = CurrentTime();
            return;
        }
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        Yield(static_cast<unsigned>(std::max<long long>(0, ms)));
    }

    void Yield(unsigned milliseconds) {
        emscripten_sleep(milliseconds);
        last_yield_ = CurrentTime();
    }

    // One picture between two of the browser's refreshes: a second one would replace the
    // first on the canvas before any refresh showed it. A picture that comes too soon waits
    // for the next refresh, which is asked for; the machine presents it then, or a newer one.
    bool ReadyToPresent() const override {
        if (chromaswirler_refresh_serial() != presented_at_refresh_) return true;
        chromaswirler_ask_for_refresh();
        return false;
    }

    bool Present(const IndexedView& view) override {
        presented_at_refresh_ = chromaswirler_refresh_serial();
        return canvas_.Present(view);
    }

    // The canvas stays for as long as the page: the end text is shown on it.
    bool ReleaseDisplay() override { return false; }

    static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* user_data) {
        auto* machine = static_cast<PageMachine*>(user_data);
        // The browser's own shortcuts (Ctrl+R, Alt+Left, Cmd+W) stay the browser's.
        if (event->ctrlKey || event->altKey || event->metaKey) return EM_FALSE;
        // F is the page's, for full screen (index.html); Escape leaves it as the browser does.
        if (IsFullScreenKey(event->key)) return EM_FALSE;
        const std::string characters = PcCharactersOfKeyName(event->key);
        if (characters.empty()) return EM_FALSE;
        machine->Keys().Press(characters);
        return EM_TRUE;  // taken: the space bar does not scroll, Tab does not move the focus
    }

    SteadyTime last_yield_{};
    int followed_refresh_ = 0;       // the browser's refresh the clock was set by last
    int presented_at_refresh_ = -1;  // the browser's refresh after which a picture went last
    RefreshPeriod refresh_period_{Nanoseconds(static_cast<std::int64_t>(1e9 / kRefreshRate))};
    CanvasPresenter canvas_;
    bool clicks_press_keys_ = false;
};

}  // namespace

std::unique_ptr<Machine> CreateWebMachine(const MachineOptions& options) {
    return std::make_unique<PageMachine>(options);
}

void SetPageClicksPressKeys(bool on) {
    if (g_page_machine) g_page_machine->SetClicksPressKeys(on);
}

void PresentPageNow() {
    if (g_page_machine) g_page_machine->PresentNow();
}

std::string PageQuery() {
    char* text = chromaswirler_page_query();
    std::string query(text);
    std::free(text);
    return query;
}

void ShowPageMessages(const std::string& text) {
    chromaswirler_show_messages(text.c_str());
}

}  // namespace platform

// Called by the page (index.html) for a pointer press on the picture.
extern "C" EMSCRIPTEN_KEEPALIVE void chromaswirler_pointer_pressed(int touch) {
    if (platform::g_page_machine) platform::g_page_machine->PointerPressed(touch != 0);
}

// The largest 4:3 rectangle in an output of the given size, for the page's layout: the same
// borders as a window's.
extern "C" EMSCRIPTEN_KEEPALIVE int chromaswirler_fit_width(int width, int height) {
    return platform::FourByThreeRect(width, height).width;
}
extern "C" EMSCRIPTEN_KEEPALIVE int chromaswirler_fit_height(int width, int height) {
    return platform::FourByThreeRect(width, height).height;
}
