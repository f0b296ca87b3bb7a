#include "export/png_compressed.h"

// Builds without libpng (the page in the browser, where no port of it can be had) write the
// library-free encoding; reading PNG files back is for tests and tools, which have libpng.
#if __has_include(<png.h>)
#define CHROMASWIRLER_HAS_LIBPNG 1
#include <png.h>
#else
#define CHROMASWIRLER_HAS_LIBPNG 0
#include <vector>

#include "export/png_uncompressed.h"
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace cs {

#if CHROMASWIRLER_HAS_LIBPNG
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

namespace {

// libpng reports through these instead of printing its own lines: an error becomes the reason
// of the file's one line (unless the file already failed with a better one, such as the
// write's own errno), a warning is kept in case the write fails after it.
struct PngSink {
    SafeFile* file;
    std::string warning;
    // The encoded file, written in one piece at the end: libpng hands over every chunk's
    // header, data and checksum separately (the palette entry by entry), over 250 pieces
    // for a picture, each of which would be a system call of its own.
    std::vector<std::uint8_t> bytes;
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    {
        // In a block of its own: the jump below must not skip a destructor.
        auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
        std::string reason = std::string("the PNG encoder failed: ") + message;
        if (!sink->warning.empty()) reason += " (after the warning: " + sink->warning + ")";
        sink->file->Fail(reason);
    }
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    if (sink->warning.empty()) sink->warning = message;
}

void WriteToBuffer(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    // No exception may pass through libpng: a failure jumps out of it as its errors do.
    bool stored = true;
    try {
        sink->bytes.insert(sink->bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    if (!stored) {
        sink->file->Fail("out of memory");
        png_longjmp(png, 1);
    }
}

void FlushNothing(png_structp) {}  // the buffer is written whole, and Commit finishes the file

}  // namespace

bool WriteIndexedPng(SafeFile& file, const platform::ShownPicture& picture) {
    if (!file.IsOpen()) {
        file.Discard();
        return false;
    }
    PngSink sink{&file, {}, {}};
    // A 320 x 200 field takes 20 to 50 kB; a text screen less.
    sink.bytes.reserve(64 * 1024);
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        file.Fail("out of memory");
        file.Discard();
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        file.Discard();
        return false;
    }
    png_set_write_fn(png, nullptr, WriteToBuffer, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[platform::kRegisterCount];
    for (int i = 0; i < platform::kRegisterCount; ++i) {
        palette[i].red = platform::WidenIntensity(picture.registers[i].red);
        palette[i].green = platform::WidenIntensity(picture.registers[i].green);
        palette[i].blue = platform::WidenIntensity(picture.registers[i].blue);
    }
    png_set_PLTE(png, info, palette, platform::kRegisterCount);
    // Neighbouring pixels of a pattern mostly differ by small steps of index: with each pixel
    // stored as its difference from the one on its left and zlib's fastest level, the 69
    // fields come out at 29.5 kB on average (46.4 kB unfiltered, 30.4 kB as differences from
    // the row above) and display frames at 21.7 kB (30.9, 26.2), in the least time of these
    // (1.3 ms a field here); a text screen is a little larger than with the others (15.8 kB
    // against 14.9).
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        png_write_row(png, picture.indices.data() + static_cast<std::size_t>(y) * picture.width);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The file keeps the write's own reason (full disk, closed pipe) if it fails.
    file.Write(sink.bytes.data(), sink.bytes.size());
    return file.Commit();
}

#else
bool WriteIndexedPng(SafeFile& file, const platform::ShownPicture& picture) {
    const std::vector<std::uint8_t> png = EncodeIndexedPng(picture);
    if (!file.IsOpen() || !file.Write(png.data(), png.size())) {
        file.Discard();
        return false;
    }
    return file.Commit();
}
#endif

bool WriteIndexedPng(const std::string& path, const platform::ShownPicture& picture,
                     std::string& error) {
    SafeFile file;
    if (!file.Open(path) || !WriteIndexedPng(file, picture)) {
        error = file.Error();
        return false;
    }
    return true;
}

#if CHROMASWIRLER_HAS_LIBPNG
bool ReadIndexedPng(const std::string& path, platform::ShownPicture& picture, std::string& error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + " is not a readable PNG";
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + " is not an 8-bit indexed PNG";
        return false;
    }
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    picture.registers = {};
    for (int i = 0; i < entries && i < platform::kRegisterCount; ++i) {
        // Back to 6 bits: the inverse of WidenIntensity for every value it produces.
        picture.registers[i] = {static_cast<std::uint8_t>((palette[i].red * 63 + 127) / 255),
                                static_cast<std::uint8_t>((palette[i].green * 63 + 127) / 255),
                                static_cast<std::uint8_t>((palette[i].blue * 63 + 127) / 255)};
    }
    picture.indices.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
    for (int y = 0; y < picture.height; ++y) {
        png_read_row(png, picture.indices.data() + static_cast<std::size_t>(y) * picture.width,
                     nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

#endif

}  // namespace cs
