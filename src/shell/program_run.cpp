#include "shell/program_run.h"

#include <optional>
#include <string>

#include "core/settings.h"
#include "mirror/display_cycle.h"
#include "palette/palette_types.h"
#include "platform/services.h"
#include "platform/termination.h"
#include "screens/configuration_screen.h"
#include "screens/pattern_selection_screen.h"
#include "shell/options.h"
#include "shell/quotations.h"
#include "shell/run_files.h"
#include "video/surface.h"

namespace cs {

namespace {

constexpr int kExitWrongOptions = 2;
constexpr int kExitExportFailed = 1;

// Start-up up to the options. Returns false if an option was wrong.
bool StartUp(const RunRequest& request, platform::TextOut& err) {
    InitVideo();
    platform::ClearScreen();
    platform::SeedFromTimeOfDay();
    Settings.Pattern = static_cast<std::uint8_t>(platform::RandomBelow(kPatternCount));
    SetDefaultSettings();
    if (!request.options.empty()) ReadOptions(request.options, err);
    return OptionError != "Yes";
}

void SetUpGraphics() {
    SetGraphicsMode();
    PatternEnabled.fill(1);
    FillColumnToRow();
    SetAllColours(0, 0, 0);
    if (Settings.Palette == "Tricolor") BuildTricolorPalette();
    if (Settings.Palette == "Bars") BuildBarsPalette();
}

void MainLoop() {
    do {
        if (LastKey == 'O' || LastKey == 'o') ConfigurationScreen();
        if (LastKey == 'P' || LastKey == 'p') PatternSelectionScreen();
        if (Settings.Palette == "Simple") BuildSimplePalette();
        RunDisplayCycle();
        FreeDrawTarget();
        FreeSourceField();
    } while (LastKey != ' ');
}

// What the run owes at its end, whichever way it ends: the files asked for, written from the
// last picture shown, the recordings completed, and the end text. Written once: by the normal
// shutdown, or by the emergency end of a display lost for good, which must not touch the
// display.
class RunEnding {
  public:
    RunEnding(const RunRequest& request, platform::TextOut& out, platform::TextOut& err,
              RunFiles* files)
        : request_(request), out_(out), err_(err), files_(files) {}
    RunEnding(const RunEnding&) = delete;
    RunEnding& operator=(const RunEnding&) = delete;

    // Creates the files (their temporaries) before any graphics. False after its line.
    bool OpenFiles() { return files_ == nullptr || files_->Open(err_); }

    void TakeSnapshotKeys() {
        if (files_ != nullptr) files_->TakeSnapshotKeys();
    }

    // The picture the files take: the last one the display showed, kept before the shutdown
    // leaves graphics. The recordings end with it.
    void KeepPicture() {
        if (picture_) return;
        picture_ = platform::CaptureShownPicture();
        if (files_ != nullptr) snapshots_recorded_ = files_->EndRecordings();
    }

    // The files first (they are worth more than the text, and a closed stdout must not cost
    // them), then the end text, then a line for each file that failed. The exit code: 0, or
    // kExitExportFailed if a file failed.
    int WriteFilesAndEndText() {
        if (written_) return exit_code_;
        written_ = true;
        KeepPicture();
        const std::string failures = files_ != nullptr ? files_->Complete(*picture_) : "";
        // A failed write of the end text (stdout closed, or a pipe nobody reads) is no
        // failure of the run.
        if (request_.end_text) {
            out_ << "Chromaswirler v5\n\n";
            if (Settings.Quotes == "On") WriteQuotation(out_);
            out_.Flush();
        }
        err_ << failures;
        err_.Flush();
        exit_code_ = failures.empty() && snapshots_recorded_ ? 0 : kExitExportFailed;
        return exit_code_;
    }

  private:
    const RunRequest& request_;
    platform::TextOut& out_;
    platform::TextOut& err_;
    RunFiles* files_;
    bool snapshots_recorded_ = true;
    std::optional<platform::ShownPicture> picture_;
    bool written_ = false;
    int exit_code_ = 0;
};

// The run, with the request's files if `files` is given.
int Run(const RunRequest& request, platform::TextOut& out, platform::TextOut& err,
        RunFiles* files) {
    if (!StartUp(request, err)) {
        // A wrong option stops the run before any graphics, and it is a failure: the
        // messages went to `err`, and no banner or quotation is written.
        return kExitWrongOptions;
    }
    if (request.settings_at_start != nullptr) *request.settings_at_start = Settings;
    RunEnding ending(request, out, err, files);
    if (!ending.OpenFiles()) return kExitExportFailed;
    if (request.snapshot_keys) ending.TakeSnapshotKeys();
    // Registered for as long as `ending` lives, however the run is left.
    struct EmergencyEndRegistration {
        explicit EmergencyEndRegistration(RunEnding& e) {
            platform::SetEmergencyEnd([&e] { e.WriteFilesAndEndText(); });
        }
        ~EmergencyEndRegistration() { platform::SetEmergencyEnd(nullptr); }
    } registration(ending);
    SetUpGraphics();
    if (request.configuration_only) {
        // The screen leaves through the return to graphics, which shows the last picture of
        // a display cycle again: here a black one, as none ran.
        AllocateDrawTarget();
        try {
            ConfigurationScreen();
        } catch (const platform::RunEnded&) {
            // Closing the window ends the configuration as the space bar does.
        }
        FreeDrawTarget();
        SetTextMode();
        platform::CloseDisplay();
        return 0;
    }
    try {
        MainLoop();
    } catch (const platform::RunEnded&) {
        // The window was closed, a termination signal came, or a script ran out: the run
        // ends through the same shutdown as after the space bar.
    }
    ending.KeepPicture();
    SetTextMode();
    platform::CloseDisplay();
    return ending.WriteFilesAndEndText();
}

}  // namespace

int RunProgram(const RunRequest& request, platform::TextOut& out, platform::TextOut& err) {
    RequestedFiles files(request, err);
    return Run(request, out, err, &files);
}

int RunProgramWithoutFiles(const RunRequest& request, platform::TextOut& out,
                           platform::TextOut& err) {
    return Run(request, out, err, nullptr);
}

}  // namespace cs
