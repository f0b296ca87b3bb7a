// Prints digests of everything the pattern arithmetic makes, computed in the arithmetic of
// the pictures of this build: both trigonometric tables, the 69 fields and the static of
// every level. The native build (the extended format) and the WebAssembly build (the
// portable arithmetic, run under node) must print the same lines; the web tests compare them.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "core/screen_size.h"
#include "core/settings.h"
#include "mirror/source_field.h"
#include "pattern/arithmetic.h"
#include "pattern/pattern_formulas.h"
#include "pattern/trig_tables.h"

namespace {

class Fnv1a {
  public:
    void Add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ull;
    }
    void Add(std::uint8_t byte) { Add(&byte, 1); }
    unsigned long long Value() const { return hash_; }

  private:
    unsigned long long hash_ = 0xcbf29ce484222325ull;
};

}  // namespace

int main() {
    using namespace cs;
    std::printf("arithmetic %s\n",
                kPictureArithmetic == Arithmetic::Portable ? "portable" : "extended");
    Fnv1a tables;
    tables.Add(SinTable.data(), sizeof SinTable);
    tables.Add(CosTable.data(), sizeof CosTable);
    std::printf("tables %016llx\n", tables.Value());

    // Each field row by row, as the pattern tests digest it.
    for (int pattern = 0; pattern < kPatternCount; ++pattern) {
        static std::uint8_t field[kScreenHeight][kScreenWidth];
        std::array<std::uint8_t, kScreenHeight> column;
        for (int x = 0; x < kScreenWidth; ++x) {
            PatternColumn(static_cast<std::uint8_t>(pattern), x, column);
            for (int y = 0; y < kScreenHeight; ++y) field[y][x] = column[y];
        }
        Fnv1a digest;
        digest.Add(field, sizeof field);
        std::printf("pattern %d %016llx\n", pattern, digest.Value());
    }

    // The static of every level: for reals around every whole number k / level that the
    // product crosses, and for 4,000 draws of the program's generator, made as the machine
    // makes them (53 random bits scaled by 2^-53).
    Fnv1a noise;
    std::mt19937_64 generator(1);
    for (int level = 0; level < 256; ++level) {
        const auto l = static_cast<std::uint8_t>(level);
        for (int k = 1; k < level; ++k) {
            double r = static_cast<double>(k) / level;
            for (int step = 0; step < 3; ++step) r = std::nextafter(r, 0.0);
            for (int step = 0; step < 7; ++step, r = std::nextafter(r, 1.0))
                noise.Add(StaticNoise(r, l));
        }
        for (int i = 0; i < 4000; ++i)
            noise.Add(StaticNoise(static_cast<double>(generator() >> 11) * 0x1.0p-53, l));
    }
    std::printf("static %016llx\n", noise.Value());
    return 0;
}
