#include "pattern/trig_tables.h"

#include <cmath>

namespace cs {

std::array<float, kTrigTableSize> SinTable{};
std::array<float, kTrigTableSize> CosTable{};

void BuildTrigTables() {
    for (int i = 0; i < kTrigTableSize; ++i) {
        // Entry i belongs to i / 1000 rounded to single precision, not to i / 1000 itself;
        // the last bits of the entries follow that float.
        const float a = static_cast<float>(static_cast<long double>(i) / 1000);
        SinTable[i] = static_cast<float>(sinl(a));
        CosTable[i] = static_cast<float>(cosl(a));
    }
}

}  // namespace cs
