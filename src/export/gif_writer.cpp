#include "export/gif_writer.h"

// Builds without giflib have a writer that fails at its first step and says why. (The page
// in the browser builds giflib's encoder from source, scripts/web.sh.)
#if __has_include(<gif_lib.h>)
#define CHROMASWIRLER_HAS_GIFLIB 1
#include <gif_lib.h>
#else
#define CHROMASWIRLER_HAS_GIFLIB 0
#endif

#include <algorithm>
#include <array>
#include <cstring>

namespace cs {

#if CHROMASWIRLER_HAS_GIFLIB
namespace {

// The application extension that makes browsers and viewers loop the animation: sub-block 1,
// then the loop count, 0 for ever, low byte first.
constexpr std::array<std::uint8_t, 11> kLoopApplication = {'N', 'E', 'T', 'S', 'C', 'A',
                                                           'P', 'E', '2', '.', '0'};
constexpr std::array<std::uint8_t, 3> kLoopForever = {1, 0, 0};

}  // namespace

GifWriter::GifWriter(ByteSink sink, GifShape shape) : sink_(std::move(sink)), shape_(shape) {
    BuildPixelMaps();
}

GifWriter::~GifWriter() {
    if (gif_) {
        // An unfinished file (the run failed or ended early) is abandoned: whoever owns the
        // bytes throws them away, so nothing more is written.
        failed_ = true;
        EGifCloseFile(gif_, nullptr);
    }
    if (colours_) GifFreeMapObject(colours_);
}

void GifWriter::BuildPixelMaps() {
    source_row_.resize(static_cast<std::size_t>(shape_.height));
    source_column_.resize(static_cast<std::size_t>(shape_.width));
    // Nearest neighbour: the recorded pixel shows the Screen pixel its left or top edge lies
    // in, so every Screen pixel covers a whole block of two or three recorded pixels.
    for (int y = 0; y < shape_.height; ++y) {
        source_row_[static_cast<std::size_t>(y)] = y * kScreenHeight / shape_.height;
    }
    for (int x = 0; x < shape_.width; ++x) {
        source_column_[static_cast<std::size_t>(x)] = x * kScreenWidth / shape_.width;
    }
    line_.resize(shape_ == GifShape::Exact() ? kScreenBytes
                                             : static_cast<std::size_t>(shape_.width));
}

int GifWriter::Output(GifFileType* gif, const std::uint8_t* bytes, int count) {
    auto* self = static_cast<GifWriter*>(gif->UserData);
    if (self->failed_ || count < 0) return 0;
    if (!self->sink_(bytes, static_cast<std::size_t>(count))) {
        self->failed_ = true;
        if (self->error_.empty()) self->error_ = "the write failed";
        return 0;
    }
    return count;
}

bool GifWriter::Fail(int gif_error) {
    failed_ = true;
    if (error_.empty()) {
        const char* text = GifErrorString(gif_error);
        error_ = text ? text : "the GIF encoder failed";
    }
    return false;
}

bool GifWriter::Begin() {
    int error = 0;
    gif_ = EGifOpen(this, &GifWriter::Output, &error);
    if (!gif_) return Fail(error);
    colours_ = GifMakeMapObject(platform::kRegisterCount, nullptr);
    if (!colours_) return Fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    // Animation and looping need the 1989 version of the format.
    EGifSetGifVersion(gif_, true);
    // No global colour table: every frame brings its own registers.
    if (EGifPutScreenDesc(gif_, shape_.width, shape_.height, 8, 0, nullptr) == GIF_ERROR ||
        EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, static_cast<int>(kLoopApplication.size()),
                              kLoopApplication.data()) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, static_cast<int>(kLoopForever.size()), kLoopForever.data()) ==
            GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
        return Fail(gif_->Error);
    }
    return !failed_;
}

bool GifWriter::AddFrame(const std::uint8_t* indices, const platform::Registers& registers,
                         unsigned delay) {
    if (failed_ || !gif_) return false;
    GraphicsControlBlock control{};
    // Every frame covers the whole picture, so it can simply stay when the next one comes.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(std::min(delay, kLongestGifDelay));
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t extension_size = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_size),
                         extension) == GIF_ERROR) {
        return Fail(gif_->Error);
    }

    for (int i = 0; i < platform::kRegisterCount; ++i) {
        colours_->Colors[i] = {platform::WidenIntensity(registers[i].red),
                               platform::WidenIntensity(registers[i].green),
                               platform::WidenIntensity(registers[i].blue)};
    }
    if (EGifPutImageDesc(gif_, 0, 0, shape_.width, shape_.height, false, colours_) == GIF_ERROR) {
        return Fail(gif_->Error);
    }
    if (shape_ == GifShape::Exact()) {
        // giflib masks the line in place, so it gets a copy; one call for the whole picture.
        std::memcpy(line_.data(), indices, kScreenBytes);
        if (EGifPutLine(gif_, line_.data(), static_cast<int>(kScreenBytes)) == GIF_ERROR) {
            return Fail(gif_->Error);
        }
        return !failed_;
    }
    for (int y = 0; y < shape_.height; ++y) {
        const std::uint8_t* row =
            indices +
            static_cast<std::size_t>(source_row_[static_cast<std::size_t>(y)]) * kScreenWidth;
        for (int x = 0; x < shape_.width; ++x) {
            line_[static_cast<std::size_t>(x)] = row[source_column_[static_cast<std::size_t>(x)]];
        }
        if (EGifPutLine(gif_, line_.data(), shape_.width) == GIF_ERROR) return Fail(gif_->Error);
    }
    return !failed_;
}

bool GifWriter::Finish() {
    if (!gif_) return false;
    int error = 0;
    // Closing writes the trailer and frees giflib's state, whatever happened before.
    const int result = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (result == GIF_ERROR) return Fail(error);
    return !failed_;
}

#else
GifWriter::GifWriter(ByteSink sink, GifShape shape) : sink_(std::move(sink)), shape_(shape) {}
GifWriter::~GifWriter() = default;
bool GifWriter::Begin() {
    failed_ = true;
    error_ = "this build records no GIF (it has no giflib)";
    return false;
}
bool GifWriter::AddFrame(const std::uint8_t*, const platform::Registers&, unsigned) {
    return false;
}
bool GifWriter::Finish() {
    return false;
}
#endif

namespace {

// A delay too long for one frame is split into pieces of this length and a rest that is
// never shorter than the shortest delay browsers honour.
constexpr std::uint64_t kSplitPiece = 60000;

class GifEncoder final : public FrameEncoder {
  public:
    GifEncoder(ByteSink sink, GifShape shape) : writer_(std::move(sink), shape) {}

    TimeLine Time() const override { return kGifTimeLine; }
    bool Begin() override { return writer_.Begin(); }
    bool AddFrame(const std::uint8_t* indices, const platform::Registers& registers,
                  std::uint64_t from, std::uint64_t to) override {
        std::uint64_t left = to > from ? to - from : 0;
        while (left > kLongestGifDelay) {
            if (!writer_.AddFrame(indices, registers, static_cast<unsigned>(kSplitPiece))) {
                return false;
            }
            left -= kSplitPiece;
            ++written_;
        }
        if (!writer_.AddFrame(indices, registers, static_cast<unsigned>(left))) return false;
        ++written_;
        return true;
    }
    bool Finish() override { return writer_.Finish(); }
    std::string Error() const override { return writer_.Error(); }
    unsigned long FramesWritten() const override { return written_; }

  private:
    GifWriter writer_;
    unsigned long written_ = 0;
};

}  // namespace

std::unique_ptr<FrameEncoder> MakeGifEncoder(ByteSink sink, GifShape shape) {
    return std::make_unique<GifEncoder>(std::move(sink), shape);
}

}  // namespace cs
