#include "pattern/trig_tables.h"

#include <cmath>

#include "pattern/portable_functions.h"

namespace cs {

namespace {

// Entry i belongs to i / 1000 rounded to single precision, not to i / 1000 itself; the last
// bits of the entries follow that float.
//
// The single-precision division rounds the exact quotient once, the extended one twice. Both
// give the same float: i / 1000 lies at least 2^-35 of its size away from every midpoint
// between two floats, so the first of the two roundings (to 64 bits) cannot land on one.
constexpr std::array<float, kTrigTableSize> PortableTable(double (*function)(double)) {
    std::array<float, kTrigTableSize> table{};
    for (int i = 0; i < kTrigTableSize; ++i) {
        const float a = static_cast<float>(i) / 1000.0f;
        table[i] = static_cast<float>(function(a));
    }
    return table;
}

}  // namespace

#if CHROMASWIRLER_TRIG_TABLES_AT_START
// The page's build (scripts/web.sh) fills them as the program starts instead, with the same
// function: built by the compiler they are 50 KB that no compression shrinks, a quarter of
// what a visitor downloads (0.2 s on a fast mobile network, 0.7 s on a slow one), and
// filling them makes the first picture 30 ms later in Chromium, 50 to 70 in Firefox. The
// functions are read through a volatile pointer, or the compiler would build the tables all
// the same.
namespace {
double (*volatile g_sine)(double) = PortableSin;
double (*volatile g_cosine)(double) = PortableCos;
}  // namespace
const std::array<float, kTrigTableSize> SinTable = PortableTable(g_sine);
const std::array<float, kTrigTableSize> CosTable = PortableTable(g_cosine);
#else
// Built by the compiler, so that no run spends time on them (with the library's extended
// sine and cosine they took longer than computing a simple field). The portable arithmetic
// builds them because the compiler can evaluate it; its entries are the extended format's,
// bit for bit, which the tests prove for every entry. Each table is a constant expression of
// its own: both in one would pass clang's limit on the work of one.
constinit const std::array<float, kTrigTableSize> SinTable = PortableTable(PortableSin);
constinit const std::array<float, kTrigTableSize> CosTable = PortableTable(PortableCos);
#endif

TrigTableEntries ComputeTrigTables(Arithmetic arithmetic) {
#if CHROMASWIRLER_HAS_EXTENDED_FORMAT
    if (arithmetic == Arithmetic::Extended) {
        TrigTableEntries tables;
        for (int i = 0; i < kTrigTableSize; ++i) {
            const float a = static_cast<float>(static_cast<long double>(i) / 1000);
            tables.sin[i] = static_cast<float>(sinl(a));
            tables.cos[i] = static_cast<float>(cosl(a));
        }
        return tables;
    }
#endif
    // The portable arithmetic's are the program's own.
    (void)arithmetic;
    TrigTableEntries tables;
    tables.sin = SinTable;
    tables.cos = CosTable;
    return tables;
}

}  // namespace cs
