/*
 * Turns frames of palette indices into an animated GIF through cgif and passes the bytes to the
 * caller's sink. Begin has to succeed before AddFrame, and Finish ends the file. Each frame is
 * scaled into one reused picture buffer, gets its own palette and is added once, or several times
 * when its delay is long. The first failure is remembered, and later calls then return false. A
 * build without cgif gets a stub that returns no encoder.
 */
#include "export/cgif_encoder.h"

#if CHROMASWIRLER_CGIF
#include <cgif.h>
#endif

#include <array>
#include <cstdint>
#include <vector>

namespace cs {

#if CHROMASWIRLER_CGIF
namespace {

// Longer delays are split as the giflib writer splits them.
constexpr std::uint64_t kSplitPiece = 60000;

class CgifEncoder final : public FrameEncoder {
  public:
    CgifEncoder(ByteSink sink, GifShape shape) : sink_(std::move(sink)), shape_(shape) {
        const std::size_t w = static_cast<std::size_t>(shape.width);
        const std::size_t h = static_cast<std::size_t>(shape.height);
        picture_.resize(w * h);
        // Scaling takes the nearest source row at or above, worked out once for all frames. At
        // height 400, rows 0 and 1 both read source row 0, and row 399 reads 399 * 200 / 400 =
        // 199, the last one.
        for (std::size_t y = 0; y < h; ++y) {
            rows_.push_back(static_cast<int>(y) * kScreenHeight / shape.height);
        }
        for (std::size_t x = 0; x < w; ++x) {
            columns_.push_back(static_cast<int>(x) * kScreenWidth / shape.width);
        }
    }
    // Releases cgif's state when Finish was never called. Closing can still write, and the sink
    // outlives this body because members are destroyed after it.
    ~CgifEncoder() override {
        if (gif_) cgif_close(gif_);
    }
    CgifEncoder(const CgifEncoder&) = delete;
    CgifEncoder& operator=(const CgifEncoder&) = delete;

    TimeLine Time() const override { return kGifTimeLine; }

    bool Begin() override {
        CGIF_Config config{};
        config.attrFlags = CGIF_ATTR_IS_ANIMATED | CGIF_ATTR_NO_GLOBAL_TABLE;
        config.width = static_cast<std::uint16_t>(shape_.width);
        config.height = static_cast<std::uint16_t>(shape_.height);
        config.numLoops = CGIF_INFINITE_LOOP;
        config.pWriteFn = &CgifEncoder::Write;
        // Write gets this pointer back, so the encoder must stay at its address while the file is
        // open.
        config.pContext = this;
        gif_ = cgif_newgif(&config);
        if (!gif_) return Fail("cgif cannot start the file");
        return !failed_;
    }

    bool AddFrame(const std::uint8_t* indices, const platform::Registers& registers,
                  std::uint64_t from, std::uint64_t to) override {
        if (!gif_ || failed_) return false;
        for (int i = 0; i < platform::kRegisterCount; ++i) {
            const std::size_t at = static_cast<std::size_t>(i) * 3;
            palette_[at] = platform::WidenIntensity(registers[i].red);
            palette_[at + 1] = platform::WidenIntensity(registers[i].green);
            palette_[at + 2] = platform::WidenIntensity(registers[i].blue);
        }
        std::size_t at = 0;
        for (int row : rows_) {
            const std::uint8_t* source = indices + static_cast<std::size_t>(row) * kScreenWidth;
            for (int column : columns_) picture_[at++] = source[column];
        }
        // An end at or before the start gives delay 0 instead of wrapping around.
        std::uint64_t left = to > from ? to - from : 0;
        // Each piece repeats the same picture, so the delays add up to the whole span and
        // FramesWritten counts every piece.
        while (left > kLongestGifDelay) {
            if (!Put(kSplitPiece)) return false;
            left -= kSplitPiece;
        }
        return Put(left);
    }

    bool Finish() override {
        if (!gif_) return false;
        const int result = cgif_close(gif_);
        // cgif_close frees the handle even when it fails, so clearing it keeps the destructor from
        // closing twice.
        gif_ = nullptr;
        if (result != CGIF_OK) return Fail("cgif cannot end the file");
        return !failed_;
    }

    std::string Error() const override { return error_; }
    unsigned long FramesWritten() const override { return written_; }

  private:
    // After a failure the sink is not called again. The -1 makes cgif fail too, but Fail keeps the
    // first reason, so Error still names the write.
    static int Write(void* context, const std::uint8_t* data, std::size_t count) {
        auto* self = static_cast<CgifEncoder*>(context);
        if (self->failed_ || !self->sink_(data, count)) {
            self->Fail("the write failed");
            return -1;
        }
        return 0;
    }

    bool Put(std::uint64_t delay) {
        CGIF_FrameConfig frame{};
        frame.pLocalPalette = palette_.data();
        frame.numLocalPaletteEntries = platform::kRegisterCount;
        // Begin asks for no global table, so each frame must bring its own.
        frame.attrFlags = CGIF_FRAME_ATTR_USE_LOCAL_TABLE;
        frame.pImageData = picture_.data();
        frame.delay = static_cast<std::uint16_t>(delay);
        if (cgif_addframe(gif_, &frame) != CGIF_OK) return Fail("cgif cannot add the frame");
        ++written_;
        return !failed_;
    }

    bool Fail(const char* reason) {
        failed_ = true;
        if (error_.empty()) error_ = reason;
        return false;
    }

    ByteSink sink_;
    GifShape shape_;
    CGIF* gif_ = nullptr;
    std::array<std::uint8_t, platform::kRegisterCount * 3> palette_{};
    std::vector<std::uint8_t> picture_;
    std::vector<int> rows_;
    std::vector<int> columns_;
    bool failed_ = false;
    unsigned long written_ = 0;
    std::string error_;
};

}  // namespace

bool CgifAvailable() {
    return true;
}

std::unique_ptr<FrameEncoder> MakeCgifEncoder(ByteSink sink, GifShape shape, std::string& error) {
    error.clear();
    return std::make_unique<CgifEncoder>(std::move(sink), shape);
}

#else

bool CgifAvailable() {
    return false;
}

std::unique_ptr<FrameEncoder> MakeCgifEncoder(ByteSink, GifShape, std::string& error) {
    error = "this build has no cgif";
    return nullptr;
}

#endif

}  // namespace cs
