/*
 * Encodes generated pictures of three sizes as indexed PNGs, writes each to a temporary file and
 * compares what the reader returns with the original size, indices and registers.
 */
#include "export/png_uncompressed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "export/png_compressed.h"
#include "run_command.h"

namespace cs {
namespace {

// The library-free encoding read back by libpng: every index and every register survives.
// 640 x 400 needs four stored blocks, so the block boundaries are crossed too.
TEST(PngEncoding, LibpngReadsBackEveryIndexAndRegister) {
    for (const auto& [width, height] :
         {std::pair{320, 200}, std::pair{640, 400}, std::pair{1, 1}}) {
        platform::ShownPicture picture;
        picture.width = width;
        picture.height = height;
        // As 7 is odd, 256 neighbouring pixels in a row take all 256 byte values, so the two
        // larger pictures use every index. The 1 x 1 picture holds just index 0.
        for (int i = 0; i < width * height; ++i)
            picture.indices.push_back(static_cast<std::uint8_t>(i * 7 + i / width));
        // The channels run differently, so swapped ones would show: register 1 is {1, 5, 62}. All
        // stay within 0 to 63.
        for (int r = 0; r < platform::kRegisterCount; ++r)
            picture.registers[r] = {static_cast<std::uint8_t>(r % 64),
                                    static_cast<std::uint8_t>((r * 5) % 64),
                                    static_cast<std::uint8_t>(63 - r % 64)};
        const std::vector<std::uint8_t> png = EncodeIndexedPng(picture);
        const std::string path = testing::TemporaryPath("png_uncompressed_test.png");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read back.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        platform::ShownPicture back;
        std::string error;
        ASSERT_TRUE(ReadIndexedPng(path, back, error)) << error;
        std::remove(path.c_str());
        EXPECT_EQ(back.width, width);
        EXPECT_EQ(back.height, height);
        EXPECT_EQ(back.indices, picture.indices);
        EXPECT_EQ(back.registers, picture.registers);
    }
}

}  // namespace
}  // namespace cs
