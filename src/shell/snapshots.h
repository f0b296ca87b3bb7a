// The screenshot keys of a window: PrintScreen saves the picture on the screen as an indexed
// PNG (as --png writes it), Shift+PrintScreen starts and stops a recording in the format that
// --record-format names (a GIF unless it says otherwise); both go to the user's pictures
// folder under a name of their own that never replaces a file.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "export/file_recording.h"
#include "platform/text_out.h"

namespace cs {

// The folder for pictures: `xdg-user-dir PICTURES` if it names a folder, else $HOME, else
// the current folder.
std::string PicturesFolder();

// FOLDER/chromaswirler-YYYYMMDD-HHMMSS.EXT for the local time `when`, with -2, -3, ... before
// the extension if that name is taken.
std::string FreeSnapshotName(const std::string& folder, std::time_t when,
                             const std::string& extension);

class Snapshots {
  public:
    // Says on `err` where each picture and recording went (or why it could not be written).
    // A recording is made with `recording`'s format and size; it always keeps the display's
    // pace.
    explicit Snapshots(platform::TextOut& err, const RecordingOptions& recording = {})
        : err_(err), recording_options_(recording) {
        recording_options_.keep_pace = true;
    }
    ~Snapshots();
    Snapshots(const Snapshots&) = delete;
    Snapshots& operator=(const Snapshots&) = delete;

    void SavePicture();
    void StartOrStopRecording();
    // Ends a recording that is still running (the end of the run). False if it failed.
    bool StopRecording();

  private:
    platform::TextOut& err_;
    RecordingOptions recording_options_;
    std::unique_ptr<FileRecording> recording_;
};

}  // namespace cs
