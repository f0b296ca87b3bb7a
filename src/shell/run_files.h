// What a run writes besides its text: the files the command line asks for (--png, --gif,
// --webp, --mp4), completed from the last picture shown, and the pictures and recordings of a
// window's screenshot keys. Kept apart from the run itself (program_run.h), which reaches
// them only through this interface: a run without files (the page's, whose pictures go to
// the browser's downloads) then carries none of their code, about a sixth of the page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "export/file_recording.h"
#include "export/safe_file.h"
#include "platform/picture.h"
#include "platform/text_out.h"
#include "shell/snapshots.h"

namespace cs {

struct RunRequest;

class RunFiles {
  public:
    RunFiles() = default;
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;
    virtual ~RunFiles() = default;

    // Creates the files (their temporaries) before any graphics, so that a file that cannot
    // be written stops the run at once. False after its line on `err`.
    virtual bool Open(platform::TextOut& err) = 0;
    // The screenshot keys of a window, for the length of the run.
    virtual void TakeSnapshotKeys() = 0;
    // The run's last picture was shown: the recordings end with it. False if a recording of
    // the screenshot keys could not be completed (its line is written then).
    virtual bool EndRecordings() = 0;
    // Completes the files from the last picture shown. Returns a line for each file that
    // failed ("chromaswirler: " and the reason), or nothing.
    virtual std::string Complete(const platform::ShownPicture& picture) = 0;
};

// The files of a request: its PNG, its recordings, and its screenshot keys, whose lines go to
// `err`.
class RequestedFiles final : public RunFiles {
  public:
    RequestedFiles(const RunRequest& request, platform::TextOut& err);
    ~RequestedFiles() override;

    bool Open(platform::TextOut& err) override;
    void TakeSnapshotKeys() override;
    bool EndRecordings() override;
    std::string Complete(const platform::ShownPicture& picture) override;

  private:
    const RunRequest& request_;
    SafeFile png_;
    std::vector<std::unique_ptr<FileRecording>> recordings_;
    Snapshots snapshots_;
};

}  // namespace cs
