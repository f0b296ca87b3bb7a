#include "platform/text_out.h"

namespace platform {

void FileOut::Write(std::string_view text) {
    // Through the C stream's own buffer, so that the text keeps its order with anything else
    // written to the same stream.
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), file_);
}

void FileOut::Flush() {
    std::fflush(file_);
}

}  // namespace platform
