/* A yardstick for the export of the 69 fields: what a straightforward single-threaded C
 * program takes to compute every field in long double and write each as an indexed PNG with
 * libpng's default settings. bench/fields_c.sh runs it beside the program.
 *
 * The formulas are those of the program, one function a pattern, computed pixel by pixel as
 * written: the sine and cosine tables from sinl and cosl, every lookup's argument rounded to
 * the 6-byte real through frexpl and ldexpl, no shortcuts. The pictures are the program's:
 * the script compares their pixels.
 *
 * Usage: fields_c FOLDER              writes FOLDER/p0.png ... FOLDER/p68.png
 *        fields_c --check FOLDER      compares the pixels of FOLDER/p0.png ... with its own */
#include <math.h>
#include <png.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

/* Computes 69 pictures of 320 x 200 indices in long double and either writes each as a PNG or
   compares it with an existing one. main fills the sine and cosine tables first, because S and C
   would read zeros before that. A pattern function combines table lookups and shared terms into
   one real, T truncates it to 32 bits, and the cast to a byte keeps the low eight bits as the
   index. One static pixel buffer serves all the patterns in turn, so a picture is written or
   compared before the next overwrites it. */
typedef long double real;

/* At 0.001 radians a step, 6283 steps come close to a full turn (6.28318...). A remainder by
   kPeriod is at most 6282, so it stays inside tables of kTableSize entries. */
enum { kWidth = 320, kHeight = 200, kTableSize = 6284, kPeriod = 6283 };

static float sin_table[kTableSize];
static float cos_table[kTableSize];

static void build_tables(void) {
    for (int i = 0; i < kTableSize; ++i) {
        /* The cast of i comes before the division, so entry 1500 stands for 1.5 and not for 1. The
           angle is narrowed to float before the sine is taken and the result is narrowed again;
           leaving out either step would change table values and with them pixels. */
        const float a = (float)((real)i / 1000);
        sin_table[i] = (float)sinl(a);
        cos_table[i] = (float)cosl(a);
    }
}

/* To 40 significant bits, to nearest, a tie away from zero; below 2^-128 to zero. */
static real round6(real v) {
    if (v == 0) return 0;
    int e = 0;
    /* frexpl gives m from 0.5 up to but not including 1, with the magnitude equal to m * 2^e. The
       leading bit is therefore worth 2^(e - 1), which is why the test below uses e - 1. */
    const real m = frexpl(fabsl(v), &e);
    if (e - 1 < -128) return 0;
    /* Scaling by 2^40 puts exactly 40 significant bits in front of the point. For 0.1, m is 0.8
       and e is -3: scaled is about 879609302220.8, which rounds up to 879609302221 and is then
       scaled back by 2^-43. Working on the magnitude and restoring the sign at the end is what
       sends ties away from zero on both sides. */
    const real scaled = ldexpl(m, 40);
    const real whole = floorl(scaled);
    const real rounded = (scaled - whole >= 0.5L) ? whole + 1 : whole;
    return copysignl(ldexpl(rounded, e - 40), v);
}

static int table_index(real a) {
    /* The sign is dropped, so a negative argument reads the same entry as its magnitude: S(-0.5)
       takes entry 500 and gives about +0.479. The patterns depend on this, so S is not an odd
       function here. */
    const real product = fabsl(round6(a)) * 1000.0f;
    /* The fraction is cut off, not rounded, and the remainder wraps the angle: 10 becomes 10000,
       and 10000 % 6283 is entry 3717. The 64-bit cast leaves room for the large quotients that
       small divisors produce. */
    return (int)((int64_t)product % kPeriod);
}

static real S(real a) { return sin_table[table_index(a)]; }
static real C(real a) { return cos_table[table_index(a)]; }
/* Marks a partial sum that is rounded to 40 bits before more is added to it. Sums outside R keep
   the full precision of real, so adding or removing an R can move a pixel whose value lies next to
   a whole number. */
static real R(real v) { return round6(v); }

/* Truncation towards zero into 32 bits; out of range gives the smallest int. */
static int32_t T(real v) {
    const int64_t whole = (int64_t)v;
    /* The smallest int has zero low bits, so a value out of range becomes index 0 in a pattern
       that casts t directly, and a term of 0 in W. */
    if (whole < INT32_MIN || whole > INT32_MAX) return INT32_MIN;
    return (int32_t)whole;
}
/* A whole-number term in 16-bit arithmetic. */
static real W(real e) { return (int16_t)(uint16_t)(uint32_t)T(e); }
static real Quotient(real a, real b) { return a / b; }

/* S stays within -1 and 1, so S(...) - 30 lies between -31 and -29 and the divisor cannot reach
   zero. At (0, 0) the argument is 200 / -30 + cos 5, about -6.383; its magnitude reads entry 6383
   % 6283 = 100, and P1 gets 0.0998 * 255, index 25. */
static real A1(real x, real y) { return S((x + 200) / (S(50 * y) - 30) + C((2 * x + y + 100) / 20)); }
static real A2(real x, real y) { return S((x + 200) / ((S(50 * y) - 30) * 2) + C((2 * x + y + 100) / 40)); }
static real A3(real x, real y) { return S((x / 4 + 150) / (S(12.5 * y) - 30) + C((x / 4 + 200 + y / 8) / 10)); }
static real B(real x, real y) { return S(x / 100) * S(y / 65); }
static real G(real x, real y) { return S(x / 15) * C(y / 15); }
static real V(real x, real y) { return S(x / (y + 50) + C((x + y) / 10)); }
static real F(real x, real y) { return S((x + 70) / (y + 70) + C(x / 50) - S(y / 30)); }
/* The + 1 keeps row 0 away from S(0), which is exactly zero and would be the divisor. At x = 51, y
   = 0 this is S(1) / S(1/32), about 0.8415 / 0.0310 = 27.149; P5 multiplies by 255, truncates to
   6922 and keeps the low byte, 10. */
static real Q1(real x, real y) { return S(x / 51) / S((y + 1) / 32); }
static real Q2(real x, real y) { return S(x / 101) / S((y + 1) / 63); }
static real D(real x, real y) { return S(6 * y / (x + 51)) * C((x + 50) / 200); }
static real K(real x, real y) { return C(30 * y + x / 20); }
/* At x = 0 this is 100 * y, so each row moves the angle by many turns of the table and S(U) jumps
   from row to row. P54 and P55 give it the small weights 10 and 5, which lays a fine grain over a
   smooth shape. */
static real U(real x, real y) { const real u = (x / 12 + 200) * sqrtl(y / 400); return u * u; }
static real L(real x, real y) { return (x / 5) * S(y / 2) + (y / 5) * S(x / 2); }
/* The cosine divisor passes through a quarter turn as y grows, but no table entry is exactly zero:
   the one at 1571 is about -0.0002. The quotient gets large there and stays finite. */
static real H(real x, real y) { return S(((y - 100) / 100) / S((x + 12) / 110)) * 40 + S(((x - 160) / 100) / C((y + 56) / 100)) * 40; }
/* Grows with the distance from the right and bottom edges, as M2 does from the left and top ones;
   each reaches about 39.7 in its far corner. The divisions by 40 stay in this order, since
   regrouping them could round differently. */
static real M1(real x, real y) { return (((319 - x) / 40) * (199 - y)) / 40; }
static real M2(real x, real y) { return ((x / 40) * y) / 40; }

/* At (0, 0) the product is 1000000, which W reduces to 16960 in signed 16 bits. Half of that is
   8480, the inner quotient is 1, and the low byte of 8480 is 32. */
static uint8_t P0(real x, real y) { const int32_t t = T(Quotient(W((x + 500) * (y + 2000)) / 2, Quotient(y + 200, x + 200))); return (uint8_t)(t); }
static uint8_t P1(real x, real y) { const int32_t t = T(A1(x, y) * 255); return (uint8_t)(t); }
static uint8_t P2(real x, real y) { const int32_t t = T(A2(x, y) * 255); return (uint8_t)(t); }
static uint8_t P3(real x, real y) { const int32_t t = T(A3(x, y) * 255); return (uint8_t)(t); }
static uint8_t P4(real x, real y) { const int32_t t = T(C(S(x / 100)) * 1000 + sinl(C(y / 10)) * 15 - y); return (uint8_t)(t); }
static uint8_t P5(real x, real y) { const int32_t t = T(Q1(x, y) * 255); return (uint8_t)(t); }
static uint8_t P6(real x, real y) { const int32_t t = T(((S(x / 100) * S(y / 64)) / C(x / 100)) * 250); return (uint8_t)(t); }
static uint8_t P7(real x, real y) { const int32_t t = T(V(x, y) * 255); return (uint8_t)(t); }
static uint8_t P8(real x, real y) { const int32_t t = T(Q2(x, y) * 255); return (uint8_t)(t); }
static uint8_t P9(real x, real y) { const int32_t t = T(S(((x + 100) / 30) / S((y + 1) / 10)) * 40 + C((x + y) / 60) * 255); return (uint8_t)(t); }
static uint8_t P10(real x, real y) { const int32_t t = T(F(x, y) * 255); return (uint8_t)(t); }
/* The squares wrap in W before they are divided: x = 200 gives 40000, which becomes -25536.
   Dividing first would remove the jumps this puts into the picture. */
static uint8_t P11(real x, real y) { const int32_t t = T((S(W(x * x) / 2000) + C(W(y * y) / 1000)) * 255); return (uint8_t)(t); }
static uint8_t P12(real x, real y) { const int32_t t = T(S((x + 40) / (S(12.5 * (y + 1)) - 30) + C((x + y / 2 + 50) / 40)) * 255); return (uint8_t)(t); }
static uint8_t P13(real x, real y) { const int32_t t = T(D(x, y) * 255); return (uint8_t)(t); }
static uint8_t P14(real x, real y) { const int32_t t = T((K(x, y) / (x / 1000 + 1)) * 255); return (uint8_t)(t); }
static uint8_t P15(real x, real y) { const int32_t t = T(((y / 100 + 1) / S((x + y + 1) / 50)) * 255); return (uint8_t)(t); }
static uint8_t P16(real x, real y) { const int32_t t = T(((y / 10 + 1) * S((x + y + 1) / 60)) * 255); return (uint8_t)(t); }
static uint8_t P17(real x, real y) { const int32_t t = T(((x + 500) * S(y / 25 + x / 400)) * 10); return (uint8_t)(t); }
static uint8_t P18(real x, real y) { const int32_t t = T((S((149 * y - 150) / 2000) / (x / 70 + 1)) * 255 + 2 * x); return (uint8_t)(t); }
/* The factor is applied after truncation, so the indices are multiples of 4. At x = 10, y = 0 the
   sum is about 58.9, which gives 58 * 4 = 232. */
static uint8_t P19(real x, real y) { const int32_t t = T(G(x, y) * 63 + y + 2 * x); return (uint8_t)(t * 4); }
static uint8_t P20(real x, real y) { const int32_t t = T((S(x / 10) * C(y / 10)) * 700 + W(3 * (x * x + y * y)) / 4); return (uint8_t)(t); }
static uint8_t P21(real x, real y) { const int32_t t = T((S((x + 16) / 16) * S((y + 70) / 16)) * 700 + W(3 * (x * x + y * y + 32 * x + 140 * y + 5156)) / 4); return (uint8_t)(t); }
static uint8_t P22(real x, real y) { const int32_t t = T(((S((x + 16) / 53) * S((y + 70) / 43)) * C(W(x * y) / 600)) * 255); return (uint8_t)(t); }
static uint8_t P23(real x, real y) { const int32_t t = T(((S(x / 101) * S(y / 64)) * C(((x / 2) * y) / 2000) + 2 * x + y) * 255); return (uint8_t)(t); }
static uint8_t P24(real x, real y) { const int32_t t = T(((S(x / 101) * S(y / 64)) * C((((x / 5) * y) * 2) / 500) + 10 * x + 2 * y) * 255); return (uint8_t)(t); }
static uint8_t P25(real x, real y) { const int32_t t = T((B(x, y) * x) * 255); return (uint8_t)(t); }
static uint8_t P26(real x, real y) { const int32_t t = T(B(x, y) * 1000 + A2(x, y) * 255); return (uint8_t)(t); }
/* B comes close to 1 at its peak, so the factor carries the byte through about 78 rounds of 256
   between the edge and the middle. */
static uint8_t P27(real x, real y) { const int32_t t = T(B(x, y) * 20000); return (uint8_t)(t); }
static uint8_t P28(real x, real y) { const int32_t t = T(B(x, y) * 255 + S(8 * x / (y + 100)) * 200); return (uint8_t)(t); }
/* sinl is called directly here, as sinl or cosl is in P4, P39 and P42, without the rounding and
   the table steps of S. Through the table, x / 5000 would change its entry just once in five
   columns. */
static uint8_t P29(real x, real y) { const int32_t t = T(y / 10 + (x * sinl(x / 5000)) * 20 + S(y / (x + y + 1)) * 600 + A1(x, y) * 30); return (uint8_t)(t); }
static uint8_t P30(real x, real y) { const int32_t t = T((C(x / 80) / C(((x / 80) * y) / 50 + 1)) * 67 + y); return (uint8_t)(t * 3); }
/* The division truncates towards zero and comes before the cast. A t of 1000 gives 200; cast
   first, it would be 232 / 5 = 46, and no index could pass 51. */
static uint8_t P31(real x, real y) { const int32_t t = T((C(x / 30) * C(((x / 30) * y) / 30 + 1)) * 255 + 3 * x + B(x, y) * 1000); return (uint8_t)(t / 5); }
static uint8_t P32(real x, real y) { const int32_t t = T(G(x, y) * 64 + B(x, y) * 750); return (uint8_t)(t); }
static uint8_t P33(real x, real y) { const int32_t t = T((K(x, y) / (x / 500 + 1)) * 255 + B(x, y) * 500); return (uint8_t)(t); }
static uint8_t P34(real x, real y) { const int32_t t = T(S(x / S(y + 1)) * 30 + C((x + y) / 10) * 255); return (uint8_t)(t); }
static uint8_t P35(real x, real y) { const int32_t t = T(S(y / 15) * 100 + C(x / 15) * 100 + 2 * y + 2 * x + B(x, y) * 700); return (uint8_t)(t / 2); }
static uint8_t P36(real x, real y) { const int32_t t = T((S((x + 100) / 20) * S((y + 100) / 35)) * 150 + B(x, y) * 500); return (uint8_t)(t); }
static uint8_t P37(real x, real y) { const int32_t t = T(((C(x / 40) + S(y / 40)) + (C(x / 20) + S(y / 50)) + S((x + 200) / (S(25 * y) + 30) + C((2 * x + y + 200) / 20))) * 100); return (uint8_t)(t); }
static uint8_t P38(real x, real y) { const int32_t t = T(S((y + 200) / (S(25 * x) - 30) + C((x * 1.5 + 100 + y) / 40)) * 255); return (uint8_t)(t); }
static uint8_t P39(real x, real y) { const int32_t t = T((S(cosl(y / (x / 40 + 1) + 1)) * S(x / 105)) * 255); return (uint8_t)(t); }
static uint8_t P40(real x, real y) { const int32_t t = T(S(((y + 100) / 40) / S((x + 1) / 51)) * 40 + S(((x + 100) / 30) / S((y + 1) / 31)) * 40); return (uint8_t)(t); }
static uint8_t P41(real x, real y) { const int32_t t = T(S(((y + 100) / 40) / C((x + 1) / 51)) * 40 + C(((y + 100) / 40) / S((x + 1) / 51)) * 40); return (uint8_t)(t); }
static uint8_t P42(real x, real y) { const int32_t t = T(C(((y / 10 + 50) / (x / 100 + 40)) / sinl((y / 5 + 5) / (x + 40))) * 200 + ((y / 100 + 1) / S((x + y + 1) / 50)) * 200); return (uint8_t)(t / 2); }
static uint8_t P43(real x, real y) { const int32_t t = T(G(x, y) * 85 + y + 3 * x + (S(x / 20) * S(y / 50)) * 200); return (uint8_t)(t / 5); }
static uint8_t P44(real x, real y) { const int32_t t = T((K(x, y) / (x / 500 + 1)) * 255 + B(x, y) * 9000); return (uint8_t)(t); }
static uint8_t P45(real x, real y) { const int32_t t = T(M1(x, y) * 300 + M2(x, y) * 300 + A1(x, y) * 255); return (uint8_t)(t / 9); }
static uint8_t P46(real x, real y) { const int32_t t = T(M1(x, y) * 60 + M2(x, y) * 60 + S(x / (y + 50) + C((x + y) / 30)) * 400); return (uint8_t)(t / 4); }
static uint8_t P47(real x, real y) { const int32_t t = T(M1(x, y) * 50 + M2(x, y) * 50 + F(x, y) * 600); return (uint8_t)(t / 5); }
static uint8_t P48(real x, real y) { const int32_t t = T(A1(x, y) * 255 + Q1(x, y) * 255); return (uint8_t)(t); }
static uint8_t P49(real x, real y) { const int32_t t = T(A2(x, y) * 255 + R(((S(x / 100) * S(y / 64)) / C(x / 100)) * 300)); return (uint8_t)(t); }
static uint8_t P50(real x, real y) { const int32_t t = T(A3(x, y) * 500 + R(V(x, y) * 100)); return (uint8_t)(t); }
static uint8_t P51(real x, real y) { const int32_t t = T(F(x, y) * 400 + V(x, y) * 100); return (uint8_t)(t); }
static uint8_t P52(real x, real y) { const int32_t t = T(D(x, y) * 200 + V(x, y) * 250); return (uint8_t)(t); }
static uint8_t P53(real x, real y) { const int32_t t = T(V(x, y) * 255 + G(x, y) * 200 + y + 2 * x); return (uint8_t)(t); }
static uint8_t P54(real x, real y) { const int32_t t = T(S(U(x, y)) * 10 + (C(x / 50) * S(y / 50)) * 400); return (uint8_t)(t); }
static uint8_t P55(real x, real y) { const int32_t t = T(S(U(x, y)) * 5 + B(x, y) * 300); return (uint8_t)(t); }
static uint8_t P56(real x, real y) { const int32_t t = T(S((y / 100) / C(x / 100)) * 40 + S((x / 100) / C((y + 50) / 100)) * 40); return (uint8_t)(t); }
static uint8_t P57(real x, real y) { const int32_t t = T(S((y / 10) / C((x + 170) / 110)) * 40 + S((x / 100) / C((y + 155) / 100)) * 40); return (uint8_t)(t); }
static uint8_t P58(real x, real y) { const int32_t t = T(S(((y - 100) / 100) / C((x + 12) / 110)) * 1000 + S(((x - 160) / 100) / C((y + 56) / 100)) * 1000); return (uint8_t)(t); }
static uint8_t P59(real x, real y) { const int32_t t = T(S(((y - 100) / 100) / C((x + 12) / 110)) * 40 + S(((x - 160) / 100) / C((y + 56) / 100)) * 40); return (uint8_t)(t); }
static uint8_t P60(real x, real y) { const int32_t t = T(H(x, y)); return (uint8_t)(t); }
static uint8_t P61(real x, real y) { const int32_t t = T(R(H(x, y)) + Q2(x, y) * 255); return (uint8_t)(t); }
static uint8_t P62(real x, real y) { const int32_t t = T(R(H(x, y)) + A3(x, y) * 255); return (uint8_t)(t); }
/* The last two terms are those of H, but they are added one after the other to the rounded part.
   Calling H instead would add them to each other first and could change the last bits of the sum. */
static uint8_t P63(real x, real y) { const int32_t t = T(R(S(((y - 100) / 100) / S((x + 12) / 110)) * 40 + S(((x - 160) / 100) / S((y + 56) / 100)) * 100) + S(((y - 100) / 100) / S((x + 12) / 110)) * 40 + S(((x - 160) / 100) / C((y + 56) / 100)) * 40); return (uint8_t)(t); }
static uint8_t P64(real x, real y) { const int32_t t = T(L(x, y)); return (uint8_t)(t); }
static uint8_t P65(real x, real y) { const int32_t t = T((x / 5) * S(y / 10) + ((y / 5) * S(x / 10)) * C(y + x) + C((x + y) / 40) * 50); return (uint8_t)(t); }
static uint8_t P66(real x, real y) { const int32_t t = T(L(x, y) + B(x, y) * 1000 + Q1(x, y) * 255); return (uint8_t)(t); }
static uint8_t P67(real x, real y) { const int32_t t = T(B(x, y) * 1000 + Q1(x, y) * 200); return (uint8_t)(t); }
/* The sum can be negative, and the cast wraps it, so -3 becomes 253. The + 1 in both divisors
   keeps row 0 and column 0 from dividing by zero. */
static uint8_t P68(real x, real y) { const int32_t t = T(S((x - 160) / (y + 1) + (y - 100) / (x + 1)) * 200 - 2 * x - 2 * y); return (uint8_t)(t); }

typedef uint8_t (*Pattern)(real x, real y);
/* The position in this table is the number in the file name, so the order must not change. main
   loops up to a fixed 69, which has to agree with the number of entries. */
static const Pattern kPatterns[] = {
    P0, P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12, P13, P14, P15, P16, P17, P18, P19, P20, P21, P22, P23, P24, P25, P26, P27, P28, P29, P30, P31, P32, P33, P34, P35, P36, P37, P38, P39, P40, P41, P42, P43, P44, P45, P46, P47, P48, P49, P50, P51, P52, P53, P54, P55, P56, P57, P58, P59, P60, P61, P62, P63, P64, P65, P66, P67, P68,
};

static int write_png(const char* path, const uint8_t* pixels) {
    FILE* file = fopen(path, "wb");
    if (!file) return 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    /* With no error handlers given, libpng reports a failure by jumping back to this point. file,
       png and info are set before it and not reassigned afterwards, so the cleanup can rely on
       them. */
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return 0;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    /* Index i is shown as grey level i. The comparison looks at indices alone, so these colours
       play no part in it. */
    for (int i = 0; i < 256; ++i) palette[i].red = palette[i].green = palette[i].blue = (png_byte)i;
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    for (int y = 0; y < kHeight; ++y) png_write_row(png, (png_bytep)(pixels + y * kWidth));
    png_write_end(png, NULL);
    png_destroy_write_struct(&png, &info);
    /* Closing flushes what stdio still holds, so a disk that fills up at the very end also counts
       as a failed write. */
    return fclose(file) == 0;
}

/* Whether the PNG holds exactly these 320 x 200 indices. */
static int same_pixels(const char* path, const uint8_t* pixels) {
    FILE* file = fopen(path, "rb");
    /* A file that cannot be opened counts as different, and so does one that libpng fails to read. */
    if (!file) return 0;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    static uint8_t row[kWidth];
    int same = 1;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, NULL);
        fclose(file);
        return 0;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    /* This has to come before any row is read: row holds 320 bytes, which fits one row of exactly
       this width at one byte a pixel. With no transformation requested, those bytes are the raw
       palette indices. */
    if (png_get_image_width(png, info) != kWidth || png_get_image_height(png, info) != kHeight ||
        png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(png, info) != 8) {
        same = 0;
    } else {
        for (int y = 0; y < kHeight; ++y) {
            png_read_row(png, row, NULL);
            for (int x = 0; x < kWidth; ++x) same &= row[x] == pixels[y * kWidth + x];
        }
    }
    png_destroy_read_struct(&png, &info, NULL);
    fclose(file);
    return same;
}

int main(int argc, char** argv) {
    const int check = argc == 3 && argv[1][0] == '-' && argv[1][1] == '-';
    if (argc != 2 && !check) {
        fprintf(stderr, "usage: fields_c [--check] FOLDER\n");
        return 2;
    }
    /* The folder is the last argument in both forms of the command. It must already exist when
       writing, since fopen creates files but no folders. */
    const char* folder = argv[argc - 1];
    build_tables();
    static uint8_t pixels[kWidth * kHeight];
    char path[4096];
    int differing = 0;
    for (int p = 0; p < 69; ++p) {
        /* Rows are stored one after another, so the pixel at x = 5, y = 2 is byte 645, the layout
           that both PNG functions expect. */
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = kPatterns[p](x, y);
        snprintf(path, sizeof path, "%s/p%d.png", folder, p);
        if (check) {
            /* A difference is counted and the loop goes on, so one run names every picture that
               differs. A failed write ends the program at once. The exit status is 1 in both
               cases, and 2 is kept for wrong usage. */
            if (!same_pixels(path, pixels)) {
                fprintf(stderr, "fields_c: %s differs\n", path);
                ++differing;
            }
        } else if (!write_png(path, pixels)) {
            fprintf(stderr, "fields_c: cannot write %s\n", path);
            return 1;
        }
    }
    return differing ? 1 : 0;
}
