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

SteadyTime PageNow() {
    // The browser's monotonic clock (performance.now), in milliseconds with a fraction.
    const double ms = emscripten_get_now();
    return SteadyTime(std::chrono::duration_cast<SteadyTime::duration>(
        std::chrono::duration<double, std::milli>(ms)));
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
        // The frame clock of the page: the usual 60 refreshes a second of a monitor, against
        // which --fps paces the frames as in a window. (The browser composites the canvas at
        // its own next frame.)
        DisplayAlreadyOpen(kRefreshRate);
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
    void TakeEvents() override {
        if (chromaswirler_page_hidden()) {
            chromaswirler_wait_until_visible();
            ForgetShownPicture();
        }
        if (CurrentTime() - last_yield_ > Clock().Period()) Yield(0);
    }

    // Gives the page to the browser until about the time (the browser decides how exactly).
    void SleepUntil(SteadyTime until, Wake) override {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - CurrentTime()).count();
        Yield(static_cast<unsigned>(std::max<long long>(0, ms)));
    }

    void Yield(unsigned milliseconds) {
        emscripten_sleep(milliseconds);
        last_yield_ = CurrentTime();
    }

    bool Present(const IndexedView& view) override { return canvas_.Present(view); }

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
