/*
 * Encodes the display's frames as H.264 video in an MP4 that is built whole in memory. Begin opens
 * the codec, then the colour converter, then the muxer. AddFrame turns indices into RGB, then YUV,
 * sends the picture to the codec and muxes whatever packets are ready. Finish drains the codec,
 * ends the file and gives the sink all bytes in one call, so a run that fails earlier hands over
 * nothing. Each frame's length waits in a map keyed by its start time until its packet comes out.
 * Without CHROMASWIRLER_VIDEO only the two public functions remain, and they report that there is
 * no video.
 */
#include "export/mp4_encoder.h"

#if CHROMASWIRLER_VIDEO
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace cs {

#if CHROMASWIRLER_VIDEO
namespace {

// The time base of the stream: the time line's milliseconds.
constexpr AVRational kMilliseconds{1, 1000};
// The Screen's pixels are 5:6 (320 x 200 shown at 4:3).
constexpr AVRational kScreenPixelShape{5, 6};
// Passed as the encoder's crf option, as text because option dictionaries hold strings; a lower
// number gives a better picture and a larger file.
constexpr const char* kQuality = "18";
// Headless, the encoder's threads are a fixed number, so that the file is the same on any
// machine; a window's recording encodes on one, beside the display.
constexpr int kHeadlessThreads = 4;
constexpr int kIoBlock = 1 << 16;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The file in memory: the muxer seeks back into it to finish its boxes and reads it again to
// move the index to the front.
class MemoryFile {
  public:
    // The position may stand past the end after a Seek, so what is left is clamped to 0 rather
    // than wrapping round. With 100 bytes and the position at 90, a request for 64 copies 10, and
    // the next one reports the end.
    static int Read(void* opaque, std::uint8_t* buffer, int size) {
        auto* file = static_cast<MemoryFile*>(opaque);
        const std::size_t left =
            file->at_ < file->bytes_.size() ? file->bytes_.size() - file->at_ : 0;
        const std::size_t n = std::min(left, static_cast<std::size_t>(size));
        // The end must be this code: libavformat does not take a count of 0 as the end of a file.
        if (n == 0) return AVERROR_EOF;
        std::memcpy(buffer, file->bytes_.data() + file->at_, n);
        file->at_ += n;
        return static_cast<int>(n);
    }
    // Overwrites in place and grows the file only past its end. With 100 bytes, writing 8 at 40
    // leaves the size at 100, while writing 8 at 96 makes it 104. A gap left by seeking past the
    // end is filled with zeros by the resize.
    static int Write(void* opaque, std::uint8_t* buffer, int size) {
        auto* file = static_cast<MemoryFile*>(opaque);
        const std::size_t n = static_cast<std::size_t>(size);
        if (file->at_ + n > file->bytes_.size()) file->bytes_.resize(file->at_ + n);
        std::memcpy(file->bytes_.data() + file->at_, buffer, n);
        file->at_ += n;
        return size;
    }
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto* file = static_cast<MemoryFile*>(opaque);
        const auto size = static_cast<std::int64_t>(file->bytes_.size());
        // The force flag can be combined with any of the modes, so it is masked off before they
        // are compared. Asking for the size returns it without moving the position.
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE:
                return size;
            case SEEK_SET:
                break;
            case SEEK_CUR:
                offset += static_cast<std::int64_t>(file->at_);
                break;
            case SEEK_END:
                offset += size;
                break;
            default:
                return -1;
        }
        if (offset < 0) return -1;
        file->at_ = static_cast<std::size_t>(offset);
        return offset;
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    // A second cursor over the same bytes: to put the index at the front, the muxer opens
    // the file again to read it while it writes it.
    static int OpenAgain(AVFormatContext* format, AVIOContext** io, const char*, int flags,
                         AVDictionary**) {
        auto* file = static_cast<MemoryFile*>(format->opaque);
        // Only reading is offered: a second writer would have its own position over the same
        // bytes. The name asked for is ignored, since there is just this one file.
        if (!file || (flags & AVIO_FLAG_WRITE)) return AVERROR(EPERM);
        // Starts at byte 0 whatever the muxer's own position is. The new context holds the reader
        // as its opaque pointer, and CloseAgain deletes it.
        auto* reader = new MemoryFile::Reader{file, 0};
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBlock));
        *io = buffer
                  ? avio_alloc_context(buffer, kIoBlock, 0, reader, &ReadAgain, nullptr, &SeekAgain)
                  : nullptr;
        if (!*io) {
            av_free(buffer);
            delete reader;
            return AVERROR(ENOMEM);
        }
        return 0;
    }
    static int CloseAgain(AVFormatContext*, AVIOContext* io) {
        if (!io) return 0;
        delete static_cast<Reader*>(io->opaque);
        // The buffer is freed through the context, which may have replaced the one it was given;
        // freeing the context alone would leave it allocated.
        av_freep(&io->buffer);
        avio_context_free(&io);
        return 0;
    }

  private:
    struct Reader {
        MemoryFile* file;
        std::size_t at;
    };
    // Lends the reader's position to the file for one Read and then puts the muxer's back. With
    // the muxer at 5000 and the reader at 200, reading 64 leaves them at 5000 and 264. There is no
    // lock, so calls on the two cursors must not overlap.
    static int ReadAgain(void* opaque, std::uint8_t* buffer, int size) {
        auto* reader = static_cast<Reader*>(opaque);
        MemoryFile& file = *reader->file;
        const std::size_t saved = file.at_;
        file.at_ = reader->at;
        const int n = Read(&file, buffer, size);
        reader->at = file.at_;
        file.at_ = saved;
        return n;
    }
    // Borrows the position as ReadAgain does, so a relative seek counts from the reader's place. A
    // refused seek leaves the reader where it was.
    static std::int64_t SeekAgain(void* opaque, std::int64_t offset, int whence) {
        auto* reader = static_cast<Reader*>(opaque);
        MemoryFile& file = *reader->file;
        const std::size_t saved = file.at_;
        file.at_ = reader->at;
        const std::int64_t at = Seek(&file, offset, whence);
        reader->at = file.at_;
        file.at_ = saved;
        return at;
    }

    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

class Mp4Encoder final : public FrameEncoder {
  public:
    // The RGB buffer is sized once, at 3 bytes a pixel, and reused for every frame: scale 2 gives
    // 640 x 400 and 768000 bytes.
    Mp4Encoder(ByteSink sink, const Mp4Settings& settings)
        : sink_(std::move(sink)),
          settings_(settings),
          width_(kScreenWidth * settings.scale),
          height_(kScreenHeight * settings.scale) {
        rgb_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3);
    }
    ~Mp4Encoder() override { Release(); }
    Mp4Encoder(const Mp4Encoder&) = delete;
    Mp4Encoder& operator=(const Mp4Encoder&) = delete;

    // Start and end times come in milliseconds and serve as the codec's timestamps unchanged,
    // because its time base is 1/1000.
    TimeLine Time() const override { return kMillisecondTimeLine; }

    bool Begin() override {
        // The libraries' own lines (the encoder's statistics, warnings) would go to stderr,
        // where the program says only its own; a failure comes back as an error code. Set
        // once: two recordings may start their encoders at the same time.
        static std::once_flag quiet;
        std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
        // Preferred because crf and preset are its own options. Another encoder may not know them;
        // avcodec_open2 then leaves them in the dictionary, which is freed either way.
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!codec) return Fail("this libavcodec has no H.264 encoder");
        codec_ = avcodec_alloc_context3(codec);
        if (!codec_) return Fail(AvError(AVERROR(ENOMEM)));
        codec_->width = width_;
        codec_->height = height_;
        // Colour is stored at half size both ways, which needs even sides; 320 and 200 times a
        // whole scale are always even.
        codec_->pix_fmt = AV_PIX_FMT_YUV420P;
        codec_->time_base = kMilliseconds;
        codec_->framerate = AVRational{static_cast<int>(settings_.fps), 1};
        // Counted in frames, not time: at 50 frames a second a key frame comes at least every 100
        // frames, which lasts longer when frames stand longer.
        codec_->gop_size = static_cast<int>(2 * settings_.fps);
        codec_->sample_aspect_ratio = kScreenPixelShape;
        codec_->color_range = AVCOL_RANGE_MPEG;
        codec_->color_primaries = AVCOL_PRI_BT709;
        codec_->color_trc = AVCOL_TRC_BT709;
        codec_->colorspace = AVCOL_SPC_BT709;
        codec_->thread_count = settings_.fastest ? 1 : kHeadlessThreads;
        codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // the MP4 keeps it in its index
        AVDictionary* codec_options = nullptr;
        av_dict_set(&codec_options, "crf", kQuality, 0);
        av_dict_set(&codec_options, "preset", settings_.fastest ? "veryfast" : "medium", 0);
        const int opened = avcodec_open2(codec_, codec, &codec_options);
        av_dict_free(&codec_options);
        if (opened < 0) return Fail("cannot start the H.264 encoder: " + AvError(opened));

        scaler_ =
            sws_getContext(width_, height_, AV_PIX_FMT_RGB24, width_, height_, AV_PIX_FMT_YUV420P,
                           SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (!scaler_) return Fail("cannot convert the colours to video");
        // Full-range RGB into BT.709 limited range, as the stream is tagged.
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        // The 1 marks the source as full range and the 0 the result as limited; brightness 0 and 1
        // << 16 (1.0 in 16.16 fixed point) leave the picture otherwise unchanged. This must agree
        // with the colour tags set on the codec.
        sws_setColorspaceDetails(scaler_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);

        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!frame_ || !packet_) return Fail(AvError(AVERROR(ENOMEM)));
        frame_->format = AV_PIX_FMT_YUV420P;
        frame_->width = width_;
        frame_->height = height_;
        if (const int got = av_frame_get_buffer(frame_, 0); got < 0) return Fail(AvError(got));

        if (const int made = avformat_alloc_output_context2(&format_, nullptr, "mp4", nullptr);
            made < 0) {
            return Fail(AvError(made));
        }
        auto* io_buffer = static_cast<std::uint8_t*>(av_malloc(kIoBlock));
        io_ = avio_alloc_context(io_buffer, kIoBlock, 1, &memory_, &MemoryFile::Read,
                                 &MemoryFile::Write, &MemoryFile::Seek);
        if (!io_) {
            av_free(io_buffer);
            return Fail(AvError(AVERROR(ENOMEM)));
        }
        // The custom flag tells libavformat that this context is not its to close, so Release
        // frees it. The opaque pointer is how OpenAgain finds the memory file.
        format_->pb = io_;
        format_->opaque = &memory_;
        format_->io_open = &MemoryFile::OpenAgain;
        format_->io_close2 = &MemoryFile::CloseAgain;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
        stream_ = avformat_new_stream(format_, nullptr);
        if (!stream_) return Fail(AvError(AVERROR(ENOMEM)));
        stream_->time_base = kMilliseconds;
        stream_->sample_aspect_ratio = kScreenPixelShape;
        // Must follow avcodec_open2, which produces the global headers copied here.
        if (const int copied = avcodec_parameters_from_context(stream_->codecpar, codec_);
            copied < 0) {
            return Fail(AvError(copied));
        }
        AVDictionary* muxer_options = nullptr;
        av_dict_set(&muxer_options, "movflags", "+faststart", 0);
        const int header = avformat_write_header(format_, &muxer_options);
        av_dict_free(&muxer_options);
        if (header < 0) return Fail("cannot begin the MP4: " + AvError(header));
        return true;
    }

    bool AddFrame(const std::uint8_t* indices, const platform::Registers& registers,
                  std::uint64_t from, std::uint64_t to) override {
        if (!format_) return false;
        FrameToRgb(indices, registers, settings_.scale, rgb_.data());
        // The encoder may still hold the last picture's buffer; this gives the frame a new one in
        // that case, so that drawing does not alter a picture still waiting to be encoded.
        if (const int writable = av_frame_make_writable(frame_); writable < 0) {
            return Fail(AvError(writable));
        }
        const std::uint8_t* source[1] = {rgb_.data()};
        const int stride[1] = {width_ * 3};
        sws_scale(scaler_, source, stride, 0, height_, frame_->data, frame_->linesize);
        // Also the key for the frame's length, so every frame needs a later start than the one
        // before. A frame from 40 to 80 is stored as length 40 under key 40.
        frame_->pts = static_cast<std::int64_t>(from);
        frame_->sample_aspect_ratio = kScreenPixelShape;
        // The encoder does not carry a frame's length to its packet; without it the muxer
        // gives the last frame no time, and players drop it.
        lengths_[frame_->pts] = static_cast<std::int64_t>(std::max<std::uint64_t>(to - from, 1));
        if (const int sent = avcodec_send_frame(codec_, frame_); sent < 0) {
            return Fail(AvError(sent));
        }
        ++written_;
        return WritePackets();
    }

    bool Finish() override {
        if (!format_) return false;
        // A null frame tells the encoder that no more will come, so that WritePackets then gets
        // the packets it held back. They must be muxed before the trailer.
        if (const int sent = avcodec_send_frame(codec_, nullptr); sent < 0) {
            return Fail(AvError(sent));
        }
        if (!WritePackets()) return false;
        if (const int trailer = av_write_trailer(format_); trailer < 0) {
            return Fail("cannot end the MP4: " + AvError(trailer));
        }
        avio_flush(io_);
        const bool ok = sink_(memory_.Bytes().data(), memory_.Bytes().size());
        Release();
        return ok || Fail("the file could not be written");
    }

    std::string Error() const override { return error_; }
    unsigned long FramesWritten() const override { return written_; }

  private:
    // One frame sent may yield no packet or several, as the encoder looks ahead. The loop ends
    // when it wants more input or, after the null frame, when it is empty. Draining after each
    // send leaves room for the next.
    bool WritePackets() {
        for (;;) {
            const int got = avcodec_receive_packet(codec_, packet_);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return Fail(AvError(got));
            // Packets come out in decoding order, which can differ from the order shown, so the
            // length is looked up by timestamp and not taken from a queue.
            if (const auto length = lengths_.find(packet_->pts); length != lengths_.end()) {
                packet_->duration = length->second;
                lengths_.erase(length);
            }
            // The muxer may have changed the stream's time base when it wrote the header: at
            // 1/16000, 40 ms becomes 640. The duration is converted too, so it has to be set
            // before this.
            av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            const int muxed = av_interleaved_write_frame(format_, packet_);
            av_packet_unref(packet_);
            if (muxed < 0) return Fail(AvError(muxed));
        }
    }

    // Keeps the first reason, since later failures tend to follow from it.
    bool Fail(const std::string& reason) {
        if (error_.empty()) error_ = "MP4: " + reason;
        return false;
    }

    // Runs after a successful Finish and again in the destructor, and also after a Begin that
    // stopped halfway, so each pointer it frees ends up null. The stream goes with the format
    // context, and a null format context makes later AddFrame and Finish calls return false.
    void Release() {
        if (format_) {
            avformat_free_context(format_);
            format_ = nullptr;
        }
        if (io_) {
            av_freep(&io_->buffer);
            avio_context_free(&io_);
        }
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        avcodec_free_context(&codec_);
        if (scaler_) {
            sws_freeContext(scaler_);
            scaler_ = nullptr;
        }
    }

    ByteSink sink_;
    Mp4Settings settings_;
    int width_;
    int height_;
    std::vector<std::uint8_t> rgb_;
    // The I/O context and the format context hold its address, so the encoder must stay where it
    // is while they live.
    MemoryFile memory_;
    AVCodecContext* codec_ = nullptr;
    SwsContext* scaler_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVStream* stream_ = nullptr;
    std::map<std::int64_t, std::int64_t> lengths_;
    unsigned long written_ = 0;
    std::string error_;
};

}  // namespace

bool Mp4Available() {
    return true;
}

std::unique_ptr<FrameEncoder> MakeMp4Encoder(ByteSink sink, const Mp4Settings& settings,
                                             std::string& error) {
    error.clear();
    return std::make_unique<Mp4Encoder>(std::move(sink), settings);
}

#else

bool Mp4Available() {
    return false;
}

// Returns null with the reason in error, so callers must check the pointer before using it.
std::unique_ptr<FrameEncoder> MakeMp4Encoder(ByteSink, const Mp4Settings&, std::string& error) {
    error = "this build has no video";
    return nullptr;
}

#endif

}  // namespace cs
