/*
 * Turns recording formats into names and back; the lookup compares with the names the first
 * function returns, so both directions agree, and an unknown or differently capitalised name gives
 * nothing.
 */
#include "export/recording_format.h"

namespace cs {

std::string_view RecordingFormatName(RecordingFormat format) {
    switch (format) {
        case RecordingFormat::WebP:
            return "webp";
        case RecordingFormat::Mp4:
            return "mp4";
        case RecordingFormat::Gif:
            break;
    }
    return "gif";
}

std::optional<RecordingFormat> RecordingFormatNamed(std::string_view name) {
    for (RecordingFormat format :
         {RecordingFormat::Gif, RecordingFormat::WebP, RecordingFormat::Mp4}) {
        if (name == RecordingFormatName(format)) return format;
    }
    return std::nullopt;
}

}  // namespace cs
