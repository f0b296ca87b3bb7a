// Written by tools/reference_fields from tools/reference_fields/formulas.txt; do not
// edit by hand. Regenerate: cmake --build --preset release --target golden_data
#pragma once

#include <cstdint>

namespace cs::golden {

// One row for each pattern. The test takes the pattern number from the row, not from its position,
// and requires as many rows as kPatternCount. The rows are initialised by position, so the member
// order must match the generated columns; swapping the two pixel members would still compile and
// compare each colour with the wrong pixel.
struct FieldDigest {
    int pattern;
    // Starts from 0xcbf29ce484222325; each colour is XORed in and the result multiplied by
    // 0x100000001b3, modulo 2^64. The order of the bytes matters: the test computes the field
    // column by column but stores each colour at y * kScreenWidth + x before hashing, since
    // hashing the columns as they come would give another value.
    std::uint64_t fnv1a;  // of the 64,000 colours, row by row
    // The colour at x = 100, y = 57, which is 246 for pattern 0. The test reads it through
    // PatternColourOf, while the digest is built from PatternColumn, so a row where only the
    // digest fails points to the column path or to another pixel.
    std::uint8_t at_100_57;
    // The colour at x = 301, y = 187, near the opposite corner from the origin; 73 for pattern 0.
    std::uint8_t at_301_187;
};

// clang-format off
inline constexpr FieldDigest kFieldDigests[] = {
    {0, 0xf688a0473756a225ull, 246, 73},
    {1, 0x925cf8753ea8b330ull, 42, 124},
    {2, 0x71d0aa84f535b1caull, 133, 226},
    {3, 0x80209cc8b6ff3839ull, 1, 243},
    {4, 0x6b8ae603b6ca9425ull, 108, 48},
    {5, 0x52ad92e351dd202full, 242, 239},
    {6, 0x8ac169dac1c62666ull, 46, 249},
    {7, 0xbc488f051a9e58c7ull, 16, 250},
    {8, 0x93c39c36477259ebull, 11, 5},
    {9, 0xf15491d7b1313c9full, 75, 208},
    {10, 0x5a50130819a3735full, 6, 160},
    {11, 0x14ed05a0d4a63986ull, 14, 159},
    {12, 0x975b73d2af296fcaull, 13, 14},
    {13, 0x41bcddc17c13ba2aull, 143, 2},
    {14, 0x6c0bb9bb6ae61313ull, 224, 219},
    {15, 0x98ac11c142536c32ull, 40, 196},
    {16, 0x243524dca498ff29ull, 63, 198},
    {17, 0x4d07664f08dfe101ull, 121, 19},
    {18, 0x7816817f4b70c7d2ull, 110, 136},
    {19, 0x196d0d6b0003b649ull, 184, 60},
    {20, 0xd7edbac9aad15fd3ull, 147, 68},
    {21, 0x20e064fbc75359aeull, 234, 33},
    {22, 0xaefb4b9f7f52bf79ull, 218, 235},
    {23, 0x7b94f351e3bf5bedull, 23, 235},
    {24, 0x78c29d1ad6190790ull, 140, 204},
    {25, 0x662981ddac2064feull, 99, 103},
    {26, 0x4c165d428b137b54ull, 10, 4},
    {27, 0x84a6fef2456a2177ull, 128, 182},
    {28, 0x8d3afbc92b7e99e4ull, 236, 180},
    {29, 0xa88b8f4be93e35e0ull, 6, 76},
    {30, 0x68a34817b35f5010ull, 84, 250},
    {31, 0x059037c77c8a92a6ull, 164, 155},
    {32, 0xb5544eb1e781357full, 209, 85},
    {33, 0x0468cfd358e9d6d9ull, 16, 243},
    {34, 0xeb61e9c85d0322d1ull, 7, 253},
    {35, 0xb2e35d536371df87ull, 143, 0},
    {36, 0xd94f8081fdc42d03ull, 146, 148},
    {37, 0xdf6386318f6a2537ull, 113, 210},
    {38, 0xa962d658d18650c4ull, 237, 47},
    {39, 0x69a74c698f8095c1ull, 1, 38},
    {40, 0x2de7b0be48fedc33ull, 246, 0},
    {41, 0xe28f6047f361f5bdull, 223, 46},
    {42, 0xa4f9c38e81e9c8e7ull, 0, 37},
    {43, 0x219e13890d24e75aull, 31, 220},
    {44, 0xa2696b9bb50d7424ull, 135, 25},
    {45, 0x06696bf5820e83f3ull, 3, 138},
    {46, 0x2523421daa300e11ull, 188, 58},
    {47, 0x245f64007f14d5e6ull, 232, 172},
    {48, 0x12c4ba1cbb208608ull, 29, 107},
    {49, 0x6774446c22700aaaull, 239, 217},
    {50, 0x77fba4c509639643ull, 9, 62},
    {51, 0xb8c469a912a904a2ull, 16, 94},
    {52, 0x8afe7b12f781e92full, 128, 246},
    {53, 0x19bd7c3abfc48a36ull, 214, 201},
    {54, 0x4c99f9242de9bfa6ull, 112, 31},
    {55, 0x6ec1e78855644dc7ull, 197, 6},
    {56, 0xf550591a27683935ull, 69, 3},
    {57, 0x711d5ed784e061bcull, 73, 27},
    {58, 0xfd7184d1747898fbull, 179, 211},
    {59, 0x17e6e1e3424510adull, 68, 69},
    {60, 0x6ccf4c6029191461ull, 58, 44},
    {61, 0x039a1696047a0d7bull, 70, 50},
    {62, 0xc3d889695b026e61ull, 60, 31},
    {63, 0xcc18f687c001e730ull, 139, 134},
    {64, 0xccf145913e33ef4dull, 249, 205},
    {65, 0x89493c400cdf29b9ull, 204, 55},
    {66, 0x18e9bca7051a67ecull, 113, 222},
    {67, 0x6c8ce019f65feb78ull, 68, 222},
    {68, 0x10ac9be17720c772ull, 141, 221},
};
// clang-format on

}  // namespace cs::golden
