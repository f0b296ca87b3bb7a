#include "palette/palette_types.h"

#include "palette/palette_draws.h"
#include "video/colour_registers.h"

namespace cs {

std::array<std::uint8_t, 256> TricolorRed{};
std::array<std::uint8_t, 256> TricolorGreen{};
std::array<std::uint8_t, 256> TricolorBlue{};
std::array<std::uint8_t, 3> TricolorDirection{};

namespace {

struct SimpleColour {
    std::array<std::uint8_t, 3> component{};  // red, green, blue
    friend bool operator==(const SimpleColour&, const SimpleColour&) = default;
};

SimpleColour RandomSimpleColour() {
    SimpleColour c;
    for (std::uint8_t& v : c.component) v = platform::RandomBelow(63);
    return c;
}

// The hump every Tricolor table holds: 0 up to 63 over 64 entries, then down to 0 over 63.
void PutHump(std::array<std::uint8_t, 256>& table, int start) {
    for (int i = 0; i <= 63; ++i) table[start + i] = static_cast<std::uint8_t>(i);
    for (int i = 62; i >= 0; --i) table[start + 126 - i] = static_cast<std::uint8_t>(i);
}

// Where each channel's hump may start. Red's multiplier is smaller than the others', but
// every hump still ends at index 254 at the latest, so none wraps when built.
struct TricolorChannel {
    std::array<std::uint8_t, 256>* table;
    int start_multiplier;
};
const TricolorChannel kTricolorChannels[] = {
    {&TricolorRed, 127},
    {&TricolorGreen, 129},
    {&TricolorBlue, 129},
};

}  // namespace

void SetAllColours(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    for (int i = 0; i < 256; ++i) SetColour(static_cast<std::uint8_t>(i), red, green, blue);
}

void BuildSimplePalette() {
    // The start colour and the first target are drawn component by component, so the six
    // draws interleave: working red, target red, working green, target green, ...
    SimpleColour working;
    SimpleColour target;
    for (int c = 0; c < 3; ++c) {
        working.component[c] = platform::RandomBelow(63);
        target.component[c] = platform::RandomBelow(63);
    }
    for (int k = 0; k < 256; ++k) {
        for (int c = 0; c < 3; ++c) {
            if (working.component[c] < target.component[c]) {
                ++working.component[c];
            } else if (working.component[c] > target.component[c]) {
                --working.component[c];
            }
        }
        if (working == target) {
            if (k <= 190) {
                target = RandomSimpleColour();
            } else {
                // Near the end the walk heads back to where it began, so that the rotation
                // of the registers has no hard seam; register 0 is the only record of it.
                GetColour(0, target.component[0], target.component[1], target.component[2]);
            }
        }
        SetColour(static_cast<std::uint8_t>(k), working.component[0], working.component[1],
                  working.component[2]);
    }
}

void BuildTricolorPalette() {
    for (const TricolorChannel& channel : kTricolorChannels) {
        channel.table->fill(0);
        PutHump(*channel.table, platform::RandomBelow(channel.start_multiplier));
    }
    for (std::uint8_t& direction : TricolorDirection) direction = RandomDirection();
}

void BuildBarsPalette() {
    SetAllColours(0, 0, 0);
    int p = 0;
    for (;;) {
        const int w = platform::RandomBelow(7);
        const std::uint8_t red = platform::RandomBelow(64);
        const std::uint8_t green = platform::RandomBelow(64);
        const std::uint8_t blue = platform::RandomBelow(64);
        // A bar that runs past register 255 goes on at register 0, over the first bar.
        for (int k = p; k <= p + w + 2; ++k)
            SetColour(static_cast<std::uint8_t>(k % 256), red, green, blue);
        const int gap = platform::RandomBelow(60);
        p = p + w + gap;
        if (p > 255) p = 255;
        if (p == 255) break;
        p = p + 1;
    }
}

}  // namespace cs
