// Turns an 8 x 16 Linux console font (PSF version 1 or 2, gzipped or not) into the C++ table
// of the text mode's glyphs, looked up by Unicode code point.
//
//   psf_font_to_cpp FONT.psf.gz OUTPUT.cpp
//
// The console font's own Unicode table says which code points each glyph draws; every code
// point it maps (control characters aside) becomes one row of the output, sorted, so that the
// program can find a glyph by binary search. The build stops here, with a message, if the
// font is not 8 x 16 or lacks a character that the program's screens write.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf8.h"

namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 16;

struct Font {
    std::vector<std::vector<std::uint8_t>> glyphs;  // kHeight rows each
    std::map<char32_t, std::size_t> glyph_of;       // code point -> glyph number
};

std::uint32_t ReadLittleEndian(const std::vector<std::uint8_t>& data, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | data[at + i];
    return value;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data, std::string& error) {
    // gzread passes a file that is not compressed through unchanged.
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    std::uint8_t buffer[65536];
    int got = 0;
    while ((got = gzread(in, buffer, sizeof buffer)) > 0)
        data.insert(data.end(), buffer, buffer + got);
    const bool failed = got < 0;
    gzclose(in);
    if (failed) error = "cannot read " + path;
    return !failed;
}

// Maps the code points of one glyph's entry in the table. A code point standing alone draws
// the glyph; what follows a sequence start is a combining sequence, which the text mode never
// writes, so it is skipped up to the end of the entry.
void MapCodePoint(Font& font, char32_t code_point, std::size_t glyph, bool in_sequence) {
    if (!in_sequence) font.glyph_of.emplace(code_point, glyph);  // the first glyph wins
}

bool ReadPsf1(const std::vector<std::uint8_t>& data, Font& font, std::string& error) {
    const std::uint8_t mode = data[2];
    const int height = data[3];
    const std::size_t count = (mode & 0x01) ? 512 : 256;
    if (height != kHeight) {
        error = "the font is 8 x " + std::to_string(height) + ", not 8 x 16";
        return false;
    }
    const std::size_t glyphs_at = 4;
    const std::size_t table_at = glyphs_at + count * kHeight;
    if (data.size() < table_at || !(mode & 0x02)) {
        error = "the font has no Unicode table";
        return false;
    }
    for (std::size_t g = 0; g < count; ++g) {
        const auto* rows = &data[glyphs_at + g * kHeight];
        font.glyphs.emplace_back(rows, rows + kHeight);
    }
    // Each glyph's entry: 16-bit code points, 0xFFFE before each sequence, 0xFFFF at the end.
    std::size_t at = table_at;
    for (std::size_t g = 0; g < count; ++g) {
        bool in_sequence = false;
        for (;;) {
            if (at + 2 > data.size()) {
                error = "the Unicode table ends early";
                return false;
            }
            const auto unit = static_cast<char32_t>(ReadLittleEndian(data, at, 2));
            at += 2;
            if (unit == 0xFFFF) break;
            if (unit == 0xFFFE) {
                in_sequence = true;
                continue;
            }
            MapCodePoint(font, unit, g, in_sequence);
        }
    }
    return true;
}

bool ReadPsf2(const std::vector<std::uint8_t>& data, Font& font, std::string& error) {
    if (data.size() < 32) {
        error = "the font header is cut short";
        return false;
    }
    const std::uint32_t header_size = ReadLittleEndian(data, 8, 4);
    const std::uint32_t flags = ReadLittleEndian(data, 12, 4);
    const std::uint32_t count = ReadLittleEndian(data, 16, 4);
    const std::uint32_t bytes_per_glyph = ReadLittleEndian(data, 20, 4);
    const std::uint32_t height = ReadLittleEndian(data, 24, 4);
    const std::uint32_t width = ReadLittleEndian(data, 28, 4);
    if (width != kWidth || height != kHeight || bytes_per_glyph != kHeight) {
        error = "the font is " + std::to_string(width) + " x " + std::to_string(height) +
                ", not 8 x 16";
        return false;
    }
    const std::size_t table_at = header_size + static_cast<std::size_t>(count) * bytes_per_glyph;
    if (data.size() < table_at || !(flags & 0x01)) {
        error = "the font has no Unicode table";
        return false;
    }
    for (std::size_t g = 0; g < count; ++g) {
        const auto* rows = &data[header_size + g * bytes_per_glyph];
        font.glyphs.emplace_back(rows, rows + kHeight);
    }
    // Each glyph's entry: UTF-8 characters, 0xFE before each sequence, 0xFF at the end.
    std::size_t at = table_at;
    for (std::size_t g = 0; g < count; ++g) {
        bool in_sequence = false;
        for (;;) {
            if (at >= data.size()) {
                error = "the Unicode table ends early";
                return false;
            }
            const std::uint8_t lead = data[at];
            if (lead == 0xFF) {
                ++at;
                break;
            }
            if (lead == 0xFE) {
                ++at;
                in_sequence = true;
                continue;
            }
            const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
            char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
            if (at + extra >= data.size()) {
                error = "the Unicode table ends early";
                return false;
            }
            for (int i = 1; i <= extra; ++i) cp = (cp << 6) | (data[at + i] & 0x3F);
            at += extra + 1;
            MapCodePoint(font, cp, g, in_sequence);
        }
    }
    return true;
}

bool ReadPsf(const std::string& path, Font& font, std::string& error) {
    std::vector<std::uint8_t> data;
    if (!ReadWholeFile(path, data, error)) return false;
    if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) return ReadPsf1(data, font, error);
    if (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A &&
        data[3] == 0x86) {
        return ReadPsf2(data, font, error);
    }
    error = path + " is not a PSF console font";
    return false;
}

// Control characters are never drawn: the console writes them as line ends or not at all.
bool IsDrawable(char32_t cp) {
    return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0);
}

// The characters that the screens and the console write: printable ASCII and the double
// frame of the configuration screen.
bool HasWhatTheScreensWrite(const Font& font, std::string& error) {
    std::vector<char32_t> needed;
    for (char32_t cp = 0x20; cp < 0x7F; ++cp) needed.push_back(cp);
    for (char32_t cp : {U'╔', U'═', U'╗', U'║', U'╚', U'╝'}) needed.push_back(cp);
    for (char32_t cp : needed) {
        if (!font.glyph_of.count(cp)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
            error = std::string("the font has no glyph for ") + hex;
            return false;
        }
    }
    return true;
}

std::string GeneratedSource(const Font& font, const std::string& source_name) {
    std::ostringstream out;
    out << "// Generated at build time by tools/psf_font_to_cpp.cpp from the console font\n"
        << "// " << source_name << " of Debian's console-setup-linux. Do not edit.\n"
        << "//\n"
        << "// The console fonts are in the public domain; the terms of the BDF fonts they were\n"
        << "// built from are in docs/FONT-LICENSE.\n"
        << "#include \"platform/font_table.h\"\n\n"
        << "namespace platform {\n\n"
        << "const FontEntry kFontEntries[] = {\n";
    char line[160];
    for (const auto& [cp, g] : font.glyph_of) {
        if (!IsDrawable(cp)) continue;
        const auto& rows = font.glyphs[g];
        std::snprintf(line, sizeof line,
                      "    {0x%04X, {0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, "
                      "0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X}},",
                      static_cast<unsigned>(cp), rows[0], rows[1], rows[2], rows[3], rows[4],
                      rows[5], rows[6], rows[7], rows[8], rows[9], rows[10], rows[11], rows[12],
                      rows[13], rows[14], rows[15]);
        out << line;
        // Name the character at the end of its line, except where the comment would end in a
        // backslash and swallow the next line.
        if (cp == U' ') {
            out << "  // space";
        } else if (cp != U'\\') {
            std::string shown;
            platform::AppendUtf8(shown, cp);
            out << "  // " << shown;
        }
        out << '\n';
    }
    out << "};\n\n"
        << "const std::size_t kFontEntryCount = sizeof kFontEntries / sizeof kFontEntries[0];\n\n"
        << "}  // namespace platform\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: psf_font_to_cpp FONT.psf[.gz] OUTPUT.cpp\n";
        return 2;
    }
    const std::string font_path = argv[1];
    const std::string output_path = argv[2];
    Font font;
    std::string error;
    if (!ReadPsf(font_path, font, error) || !HasWhatTheScreensWrite(font, error)) {
        std::cerr << "psf_font_to_cpp: " << font_path << ": " << error << '\n';
        return 1;
    }
    const std::string name = font_path.substr(font_path.find_last_of('/') + 1);
    std::ofstream out(output_path, std::ios::binary);
    out << GeneratedSource(font, name);
    out.close();
    if (!out) {
        std::cerr << "psf_font_to_cpp: cannot write " << output_path << '\n';
        return 1;
    }
    return 0;
}
