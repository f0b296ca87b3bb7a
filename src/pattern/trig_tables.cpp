#include "pattern/trig_tables.h"

#include <cmath>

#include "pattern/portable_functions.h"

namespace cs {

std::array<float, kTrigTableSize> SinTable{};
std::array<float, kTrigTableSize> CosTable{};

TrigTableEntries ComputeTrigTables(Arithmetic arithmetic) {
    TrigTableEntries tables;
    for (int i = 0; i < kTrigTableSize; ++i) {
        // Entry i belongs to i / 1000 rounded to single precision, not to i / 1000 itself;
        // the last bits of the entries follow that float.
#if CHROMASWIRLER_HAS_EXTENDED_FORMAT
        if (arithmetic == Arithmetic::Extended) {
            const float a = static_cast<float>(static_cast<long double>(i) / 1000);
            tables.sin[i] = static_cast<float>(sinl(a));
            tables.cos[i] = static_cast<float>(cosl(a));
            continue;
        }
#endif
        // The single-precision division rounds the exact quotient once, the extended one
        // twice. Both give the same float: i / 1000 lies at least 2^-35 of its size away from
        // every midpoint between two floats, so the first of the two roundings (to 64 bits)
        // cannot land on one.
        (void)arithmetic;
        const float a = static_cast<float>(i) / 1000.0f;
        tables.sin[i] = static_cast<float>(PortableSin(a));
        tables.cos[i] = static_cast<float>(PortableCos(a));
    }
    return tables;
}

void BuildTrigTables() {
    const TrigTableEntries tables = ComputeTrigTables(kPictureArithmetic);
    SinTable = tables.sin;
    CosTable = tables.cos;
}

}  // namespace cs
