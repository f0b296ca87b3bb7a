// The recording formats by name, as the command line names them.
#pragma once

#include <optional>
#include <string_view>

namespace cs {

enum class RecordingFormat {
    Gif,   // the exact colour indices, in hundredths; plays everywhere
    WebP,  // the exact colours, lossless, in milliseconds: every frame kept
    Mp4,   // H.264 video that every site takes; close, not exact
};

// "gif", "webp", "mp4": the format's name on the command line and its file extension.
std::string_view RecordingFormatName(RecordingFormat format);
std::optional<RecordingFormat> RecordingFormatNamed(std::string_view name);

}  // namespace cs
