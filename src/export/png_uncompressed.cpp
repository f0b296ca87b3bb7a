/*
 * Builds a whole PNG in one byte vector, front to back. The encoder assembles the data of each
 * chunk in a buffer of its own, because the length goes out before the data, and PutChunk then
 * frames it with length and checksum. The pixel rows first pass through ZlibStored, which wraps
 * them as a zlib stream without compressing. Nothing here checks the picture: its indices must
 * hold at least width times height entries.
 */
#include "export/png_uncompressed.h"

#include <array>
#include <string_view>

namespace cs {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Entry n is the CRC remainder of the single byte n, lowest bit first, so that PutChunk needs one
// lookup a byte instead of eight shifts.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

void PutBigEndian32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A chunk: length, type, data, and the CRC of type and data.
void PutChunk(Bytes& out, std::string_view type, const Bytes& data) {
    PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, as the CRC must not cover it.
    const std::size_t crc_start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = crc_start; i < out.size(); ++i)
        crc = kCrcTable[(crc ^ out[i]) & 0xff] ^ (crc >> 8);
    PutBigEndian32(out, crc ^ 0xffffffffu);
}

// The zlib stream of the filtered rows (filter type 0 before each row) in stored blocks of
// at most 65,535 bytes, with the Adler-32 of the uncompressed bytes at the end.
Bytes ZlibStored(const Bytes& raw) {
    Bytes z = {0x78, 0x01};
    constexpr std::size_t kBlock = 65535;
    std::size_t at = 0;
    // The test comes last so that empty input still yields one final block, which deflate
    // requires.
    do {
        const std::size_t n = std::min(kBlock, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n & 0xff));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        // The length again with its bits inverted, low byte first: 320 x 200 gives 200 * 321 =
        // 64,200 bytes, stored as C8 FA, then 37 05.
        z.push_back(static_cast<std::uint8_t>(~n & 0xff));
        z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xff));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : raw) {
        // Reducing at every byte keeps both sums below 65,521, so each fits its 16-bit half of the
        // result.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian32(z, (b << 16) | a);
    return z;
}

}  // namespace

std::vector<std::uint8_t> EncodeIndexedPng(const platform::ShownPicture& picture) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

    Bytes header;
    PutBigEndian32(header, static_cast<std::uint32_t>(picture.width));
    PutBigEndian32(header, static_cast<std::uint32_t>(picture.height));
    // 8 bits a pixel, colour type 3 (palette), deflate, filter method 0, no interlace.
    header.insert(header.end(), {8, 3, 0, 0, 0});
    PutChunk(png, "IHDR", header);

    Bytes palette;
    for (const platform::Colour& c : picture.registers) {
        palette.push_back(platform::WidenIntensity(c.red));
        palette.push_back(platform::WidenIntensity(c.green));
        palette.push_back(platform::WidenIntensity(c.blue));
    }
    PutChunk(png, "PLTE", palette);

    Bytes raw;
    raw.reserve(static_cast<std::size_t>(picture.height) * (picture.width + 1));
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);
        const auto row = picture.indices.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
        raw.insert(raw.end(), row, row + picture.width);
    }
    PutChunk(png, "IDAT", ZlibStored(raw));
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace cs
