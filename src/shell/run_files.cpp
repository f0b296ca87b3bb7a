/*
 * Opens the files a run was asked for, feeds the recordings with frames and completes everything
 * at the end. RunEnding drives the order: Open before graphics, EndRecordings once the last
 * picture is captured, then Complete with that picture. Recordings and the key handler are
 * registered with the platform by plain pointer, so they are taken back before the object goes.
 */
#include "shell/run_files.h"

#include "export/png_compressed.h"
#include "platform/services.h"
#include "shell/program_run.h"

namespace cs {

RequestedFiles::RequestedFiles(const RunRequest& request, platform::TextOut& err)
    : request_(request), snapshots_(err, request.key_recording) {}

RequestedFiles::~RequestedFiles() {
    // However the run is left (a display that cannot be opened throws out of it), the
    // machine keeps no pointer to what goes here.
    platform::SetSnapshotHandler({});
    for (const auto& recording : recordings_) platform::RemoveFrameObserver(recording.get());
}

bool RequestedFiles::Open(platform::TextOut& err) {
    if (request_.png_path && !png_.Open(*request_.png_path)) {
        err << "chromaswirler: " << png_.Error() << '\n';
        return false;
    }
    for (const RunRequest::Recording& asked : request_.recordings) {
        auto recording = std::make_unique<FileRecording>();
        if (!recording->Open(asked.path, asked.options)) {
            err << "chromaswirler: " << recording->Error() << '\n';
            png_.Discard();
            // The recordings opened before give up their temporaries.
            recordings_.clear();
            return false;
        }
        recordings_.push_back(std::move(recording));
    }
    // Observers are added only after every file has opened, so the failure paths above can drop
    // the recordings without unregistering them.
    for (const auto& recording : recordings_) platform::AddFrameObserver(recording.get());
    return true;
}

void RequestedFiles::TakeSnapshotKeys() {
    platform::SetSnapshotHandler([this](platform::Snapshot what) {
        if (what == platform::Snapshot::Picture) snapshots_.SavePicture();
        if (what == platform::Snapshot::Recording) snapshots_.StartOrStopRecording();
    });
}

bool RequestedFiles::EndRecordings() {
    // The keys are cut off first, so that none can start a new recording after the stop below.
    platform::SetSnapshotHandler({});
    const bool recorded = snapshots_.StopRecording();
    for (const auto& recording : recordings_) {
        platform::RemoveFrameObserver(recording.get());
        recording->Finish();
    }
    // Covers the key recording only; errors of the requested recordings are collected in Complete.
    return recorded;
}

std::string RequestedFiles::Complete(const platform::ShownPicture& picture) {
    std::string failures;
    if (request_.png_path && !WriteIndexedPng(png_, picture)) {
        failures += "chromaswirler: " + png_.Error() + '\n';
    }
    // Finish has already run in EndRecordings, so this only gathers the errors.
    for (const auto& recording : recordings_) {
        if (!recording->Error().empty()) {
            failures += "chromaswirler: " + recording->Error() + '\n';
        }
    }
    return failures;
}

}  // namespace cs
