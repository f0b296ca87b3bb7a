#include "platform/web/web_machine.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/local_time.h"
#include "platform/presentation.h"
#include "platform/refresh_clock.h"
#include "platform/text_render.h"
#include "platform/web/web_keys.h"

// clang-format off
// Draws RGBA pixels from the module's memory into the canvas, sized to the picture (the page
// scales the canvas element to the window, 4:3 with crisp pixels), and counts the pictures
// drawn, with the time of the first in graphics, for anyone who watches (tests, benchmarks).
EM_JS(void, chromaswirler_draw, (const void* pixels, int width, int height), {
    var canvas = Module["canvas"];
    if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
    }
    var context = canvas.getContext("2d", {alpha: false});
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    var image = new ImageData(bytes, width, height);
    context.putImageData(image, 0, 0);
    // The page's recorder takes the picture as drawn (a view of the module's memory, to be
    // copied before this returns).
    if (Module["onPictureDrawn"]) Module["onPictureDrawn"](image);
    Module["picturesDrawn"] = (Module["picturesDrawn"] || 0) + 1;
    if (width === 320 && !Module["firstGraphicsAt"]) Module["firstGraphicsAt"] = performance.now();
});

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

class PageMachine;
PageMachine* g_machine = nullptr;

class PageMachine final : public WebMachine {
  public:
    explicit PageMachine(const MachineOptions& options)
        : WebMachine(options), clock_(PageNow(), kRefreshRate), pacer_(options.fps) {
        g_machine = this;
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKeyDown);
    }
    ~PageMachine() override {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        if (g_machine == this) g_machine = nullptr;
    }

    void SetClicksPressKeys(bool on) override { clicks_press_keys_ = on; }

    // A touch on the picture is a key that shows the next pattern; a click of the mouse is
    // one only where the page asks for it (a double click is for full screen).
    void PointerPressed(bool touch) {
        if (touch || clicks_press_keys_) Keys().Press("\r");
    }

    // Pauses that follow each other closely (the per-line pauses of a frame, the steps of a
    // screen's animation) run on one schedule: a browser wakes a sleeping page no sooner than
    // it likes (a few milliseconds at best), so a pause that overslept shortens the next one,
    // and many short pauses add up to their sum, as they must. A pause after other work or
    // another wait starts a schedule of its own.
    void Pause(unsigned milliseconds) override {
        const SteadyTime now = PageNow();
        if (now - pause_ended_ > kPausesInARow || pause_schedule_ < now - kLongestCatchUp)
            pause_schedule_ = now;
        pause_schedule_ += std::chrono::milliseconds(milliseconds);
        WaitUntil(pause_schedule_);
        pause_ended_ = PageNow();
    }

    void WaitRetrace() override { WaitUntil(clock_.NextStart(PageNow())); }

    TimeOfDay Now() override { return LocalTimeOfDay(); }

  protected:
    void Poll() override { Serve(); }

    void WaitForInput() override {
        Serve();
        Sleep(clock_.NextStart(PageNow()));
    }

    void PaceFrame() override { WaitUntil(pacer_.NextFrameTime(PageNow(), clock_)); }
    void RestartPace() override { pacer_.Restart(); }

    void ModeChanged() override { shown_.Forget(); }

  private:
    // The frame clock of the page: the usual 60 refreshes a second of a monitor, against
    // which --fps paces the frames as in a window. (The browser composites the canvas at its
    // own next frame.)
    static constexpr double kRefreshRate = 60;
    static constexpr auto kLongestCatchUp = std::chrono::milliseconds(100);
    // Pauses at most this far apart are one schedule: a drawn line or an animation step lies
    // between them, no wait.
    static constexpr auto kPausesInARow = std::chrono::milliseconds(1);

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

    // Ends the run if it has to end, waits while the page is hidden, and draws the picture
    // if a refresh is due and the picture changed since the last one. A run that has not
    // given the page back to the browser for a whole refresh (unpaced frames, --fps 0, wait
    // for nothing) gives it back here for a moment: only then does the browser show the
    // canvas and deliver keys.
    void Serve() {
        ThrowIfEndRequested();
        if (chromaswirler_page_hidden()) {
            chromaswirler_wait_until_visible();
            shown_.Forget();
        }
        const SteadyTime now = PageNow();
        const std::int64_t refresh = clock_.RefreshAt(now);
        if (refresh > last_refresh_) {
            last_refresh_ = refresh;
            Present(CurrentView());
        }
        if (now - last_yield_ > clock_.Period()) Sleep(now);
    }

    void Present(const IndexedView& view) {
        if (shown_.SameAs(view)) return;
        shown_.Remember(view);
        pixels_.resize(static_cast<std::size_t>(view.width) * view.height);
        // RGBA in memory order: red in the lowest byte of a little-endian word.
        static constexpr PixelLayout kCanvasLayout{0, 8, 16, 0xFF000000u};
        ConvertToPixels(view, BuildPixelLookup(*view.registers, kCanvasLayout), pixels_.data(),
                        view.width * 4);
        chromaswirler_draw(pixels_.data(), view.width, view.height);
    }

    // Waits until the time, drawing every refresh and taking every event on the way.
    void WaitUntil(SteadyTime deadline) {
        for (;;) {
            Serve();
            const SteadyTime now = PageNow();
            if (now >= deadline) return;
            Sleep(std::min(deadline, clock_.NextStart(now)));
        }
    }

    // Gives the page to the browser until about the time (the browser decides how exactly).
    void Sleep(SteadyTime until) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - PageNow()).count();
        emscripten_sleep(static_cast<unsigned>(std::max<long long>(0, ms)));
        last_yield_ = PageNow();
    }

    IndexedView CurrentView() {
        if (Mode() == VideoMode::Graphics) {
            return {PictureBytes().data(), cs::kScreenWidth, cs::kScreenHeight, &RegisterValues()};
        }
        if (!text_rendered_ || Text() != rendered_text_) {
            text_ = RenderTextScreen(Text(), RegisterValues());
            rendered_text_ = Text();
            text_rendered_ = true;
        }
        return {text_.indices.data(), text_.width, text_.height, &RegisterValues()};
    }

    RefreshClock clock_;
    FramePacer pacer_;
    SteadyTime pause_schedule_{};
    SteadyTime pause_ended_{};
    SteadyTime last_yield_{};
    std::int64_t last_refresh_ = std::numeric_limits<std::int64_t>::min();
    ShownState shown_;
    std::vector<std::uint32_t> pixels_;
    bool text_rendered_ = false;
    TextCells rendered_text_{};
    ShownPicture text_;
    bool clicks_press_keys_ = false;
};

}  // namespace

std::unique_ptr<WebMachine> CreateWebMachine(const MachineOptions& options) {
    return std::make_unique<PageMachine>(options);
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
    if (platform::g_machine) platform::g_machine->PointerPressed(touch != 0);
}

// The largest 4:3 rectangle in an output of the given size, for the page's layout: the same
// borders as a window's.
extern "C" EMSCRIPTEN_KEEPALIVE int chromaswirler_fit_width(int width, int height) {
    return platform::FourByThreeRect(width, height).width;
}
extern "C" EMSCRIPTEN_KEEPALIVE int chromaswirler_fit_height(int width, int height) {
    return platform::FourByThreeRect(width, height).height;
}
