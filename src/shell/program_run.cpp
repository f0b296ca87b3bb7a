#include "shell/program_run.h"

#include "core/settings.h"
#include "export/png_writer.h"
#include "mirror/display_cycle.h"
#include "palette/palette_types.h"
#include "pattern/trig_tables.h"
#include "platform/services.h"
#include "screens/configuration_screen.h"
#include "screens/pattern_selection_screen.h"
#include "shell/options.h"
#include "shell/quotations.h"
#include "video/surface.h"

namespace cs {

namespace {

constexpr int kExitWrongOptions = 2;
constexpr int kExitExportFailed = 1;

// Start-up up to the options. Returns false if an option was wrong.
bool StartUp(const RunRequest& request, std::ostream& err) {
    InitVideo();
    platform::ClearScreen();
    platform::SeedFromTimeOfDay();
    Settings.Pattern = static_cast<std::uint8_t>(platform::RandomBelow(kPatternCount));
    SetDefaultSettings();
    if (!request.options.empty()) ReadOptions(request.options, err);
    return OptionError != "Yes";
}

void SetUpGraphics() {
    BuildTrigTables();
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

}  // namespace

int RunProgram(const RunRequest& request, std::ostream& out, std::ostream& err) {
    if (!StartUp(request, err)) {
        // A wrong option stops the run before any graphics, and it is a failure: the
        // messages went to `err`, and no banner or quotation is written.
        return kExitWrongOptions;
    }
    SetUpGraphics();
    try {
        MainLoop();
    } catch (const platform::RunEnded&) {
        // The window was closed, a termination signal came, or a script ran out: the run
        // ends through the same shutdown as after the space bar.
    }
    const platform::ShownPicture last_picture = platform::CaptureShownPicture();

    SetTextMode();
    platform::CloseDisplay();
    out << "Chromaswirler v5\n\n";
    if (Settings.Quotes == "On") WriteQuotation(out);
    out.flush();

    if (request.png_path) {
        std::string error;
        if (!cs::WriteIndexedPng(*request.png_path, last_picture, error)) {
            err << "chromaswirler: " << error << '\n';
            return kExitExportFailed;
        }
    }
    return 0;
}

}  // namespace cs
