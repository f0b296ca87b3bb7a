/*
 * Turns indexed screen frames into one lossless animated WebP, or, when built without WebP,
 * refuses to make an encoder and says why. Begin must succeed before frames are accepted. AddFrame
 * then converts each frame to RGB and hands it to libwebp with its start time, and Finish closes
 * the timeline, assembles the animation in memory and passes it to the sink in a single call. No
 * bytes reach the sink before that. Failures come back as false, with the text kept for Error.
 */
#include "export/webp_encoder.h"

#if CHROMASWIRLER_WEBP
#include <webp/encode.h>
#include <webp/mux.h>
#endif

#include <cstdint>
#include <vector>

namespace cs {

#if CHROMASWIRLER_WEBP
namespace {

// The effort of the lossless coder: method 0 encodes a busy frame in about 4 ms on one core,
// method 2 in about 8 ms for a file a few per cent smaller (bench/recording_bench.cpp).
constexpr int kFastestMethod = 0;
constexpr int kHeadlessMethod = 2;

class WebPEncoder final : public FrameEncoder {
  public:
    WebPEncoder(ByteSink sink, const WebPSettings& settings) : sink_(std::move(sink)) {
        WebPConfigInit(&config_);
        config_.lossless = 1;
        config_.method = settings.fastest ? kFastestMethod : kHeadlessMethod;
        // Keep the colours of every pixel as they are, and encode on this thread alone: the
        // same frames give the same file.
        config_.exact = 1;
        config_.thread_level = 0;
        // Sized once for three bytes a pixel; each AddFrame overwrites it.
        rgb_.resize(static_cast<std::size_t>(kScreenBytes) * 3);
    }
    // Covers runs that end without Finish or in which it failed early; a completed Finish has
    // already set the pointer to null.
    ~WebPEncoder() override {
        if (encoder_) WebPAnimEncoderDelete(encoder_);
    }
    WebPEncoder(const WebPEncoder&) = delete;
    WebPEncoder& operator=(const WebPEncoder&) = delete;

    TimeLine Time() const override { return kMillisecondTimeLine; }

    bool Begin() override {
        WebPAnimEncoderOptions options;
        if (!WebPAnimEncoderOptionsInit(&options)) return Fail("libwebp's version does not fit");
        options.anim_params.loop_count = 0;  // for ever
        options.anim_params.bgcolor = 0xff000000;
        options.allow_mixed = 0;  // lossless only
        encoder_ = WebPAnimEncoderNew(kScreenWidth, kScreenHeight, &options);
        if (!encoder_) return Fail("out of memory");
        return true;
    }

    // libwebp takes only start times and derives a frame's duration from the next one. Frames 0 to
    // 20 and 20 to 50 are added at 0 and 20; `to` is only remembered, so that Finish can end the
    // last frame at 50.
    bool AddFrame(const std::uint8_t* indices, const platform::Registers& registers,
                  std::uint64_t from, std::uint64_t to) override {
        if (!encoder_) return false;
        FrameToRgb(indices, registers, 1, rgb_.data());
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) return Fail("libwebp's version does not fit");
        picture.use_argb = 1;
        picture.width = kScreenWidth;
        picture.height = kScreenHeight;
        const bool imported = WebPPictureImportRGB(&picture, rgb_.data(), kScreenWidth * 3) != 0;
        const bool added = imported && WebPAnimEncoderAdd(encoder_, &picture,
                                                          static_cast<int>(from), &config_) != 0;
        // The import allocated the picture's own pixels, so they are freed whether or not the
        // frame was added.
        WebPPictureFree(&picture);
        if (!added) return Fail(imported ? WebPAnimEncoderGetError(encoder_) : "out of memory");
        ++written_;
        end_ = to;
        return true;
    }

    bool Finish() override {
        if (!encoder_) return false;
        // The last frame lasts until the end.
        if (!WebPAnimEncoderAdd(encoder_, nullptr, static_cast<int>(end_), nullptr)) {
            return Fail(WebPAnimEncoderGetError(encoder_));
        }
        WebPData data;
        WebPDataInit(&data);
        if (!WebPAnimEncoderAssemble(encoder_, &data)) {
            return Fail(WebPAnimEncoderGetError(encoder_));
        }
        const bool ok = sink_(data.bytes, data.size);
        WebPDataClear(&data);
        // From here AddFrame and Finish return false, even if the sink failed: the animation
        // cannot be continued or written twice.
        WebPAnimEncoderDelete(encoder_);
        encoder_ = nullptr;
        return ok || Fail("the file could not be written");
    }

    std::string Error() const override { return error_; }
    unsigned long FramesWritten() const override { return written_; }

  private:
    // Keeps the first reason, so a later failure cannot hide the cause. Returns false so that
    // callers can return it directly.
    bool Fail(const char* reason) {
        if (error_.empty()) error_ = std::string("WebP: ") + (reason ? reason : "failed");
        return false;
    }

    ByteSink sink_;
    WebPConfig config_{};
    WebPAnimEncoder* encoder_ = nullptr;
    std::vector<std::uint8_t> rgb_;
    std::uint64_t end_ = 0;
    unsigned long written_ = 0;
    std::string error_;
};

}  // namespace

bool WebPAvailable() {
    return true;
}

std::unique_ptr<FrameEncoder> MakeWebPEncoder(ByteSink sink, const WebPSettings& settings,
                                              std::string& error) {
    error.clear();
    return std::make_unique<WebPEncoder>(std::move(sink), settings);
}

#else

bool WebPAvailable() {
    return false;
}

std::unique_ptr<FrameEncoder> MakeWebPEncoder(ByteSink, const WebPSettings&, std::string& error) {
    error = "this build records no WebP";
    return nullptr;
}

#endif

}  // namespace cs
