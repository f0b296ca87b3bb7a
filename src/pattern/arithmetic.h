// The two arithmetics the pattern code can be computed in.
//
// The pictures are defined in the 80-bit extended format. Where the compiler's long double is
// that format (x86-64), the extended arithmetic computes them directly and is the reference.
// Elsewhere (WebAssembly, where long double is a 128-bit format in software) or where the
// platform's extended-precision sine and cosine cannot be trusted to give the same bits
// (Windows), the portable arithmetic computes them: doubles, with the 6-byte rounding at every
// function boundary, an exact emulation of the extended format's rounding where a double is
// not enough, and sine and cosine of its own. The tests prove the two give the same table
// entries and the same 64,000 colours of every field.
#pragma once

#if defined(__x86_64__) && __LDBL_MANT_DIG__ == 64
#define CHROMASWIRLER_HAS_EXTENDED_FORMAT 1
#else
#define CHROMASWIRLER_HAS_EXTENDED_FORMAT 0
#endif

// The build may ask for the portable arithmetic (CMake's CHROMASWIRLER_PORTABLE_ARITHMETIC);
// without the extended format there is no other.
#if !CHROMASWIRLER_HAS_EXTENDED_FORMAT
#undef CHROMASWIRLER_PORTABLE_ARITHMETIC
#define CHROMASWIRLER_PORTABLE_ARITHMETIC 1
#elif !defined(CHROMASWIRLER_PORTABLE_ARITHMETIC)
#define CHROMASWIRLER_PORTABLE_ARITHMETIC 0
#endif

namespace cs {

enum class Arithmetic {
#if CHROMASWIRLER_HAS_EXTENDED_FORMAT
    Extended,  // long double: the 80-bit extended format of the definition
#endif
    Portable,  // double, with the extended format's rounding emulated where it matters
};

// The arithmetic that computes the pictures the program shows.
inline constexpr Arithmetic kPictureArithmetic =
#if CHROMASWIRLER_PORTABLE_ARITHMETIC
    Arithmetic::Portable;
#else
    Arithmetic::Extended;
#endif

}  // namespace cs
