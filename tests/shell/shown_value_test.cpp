#include "shell/shown_value.h"

#include <gtest/gtest.h>

#include <string>

namespace cs {
namespace {

TEST(ShownValueTest, PrintableTextStaysAndEverythingElseIsEscaped) {
    struct Case {
        std::string value;
        std::string shown;
    };
    const Case cases[] = {
        {"", "''"},
        {"12x", "'12x'"},
        {"a b\\c", "'a b\\c'"},
        {"\x1b[2J", "'\\x1B[2J'"},  // a terminal control sequence stays harmless
        {"tab\there\n", "'tab\\x09here\\x0A'"},
        {"\x7f", "'\\x7F'"},
        {"Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x94\x80",
         "'Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x94\x80'"},
        {"\xff\xfe", "'\\xFF\\xFE'"},                    // never UTF-8
        {"\xc3", "'\\xC3'"},                             // cut short
        {"\xc0\xaf", "'\\xC0\\xAF'"},                    // overlong "/"
        {"\xed\xa0\x80", "'\\xED\\xA0\\x80'"},           // a surrogate
        {"\xc2\x85", "'\\xC2\\x85'"},                    // a C1 control (next line)
        {"\xf4\x90\x80\x80", "'\\xF4\\x90\\x80\\x80'"},  // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ShownValue(c.value), c.shown);
    }
}

// How a value shows: its shown text in quotes, then what follows them.
std::string Quoted(const std::string& text, const std::string& after = "") {
    std::string quoted = "'";
    quoted += text;
    quoted += after.empty() ? "'" : "...' " + after;
    return quoted;
}

std::string Repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(ShownValueTest, ALongValueIsCutAtSixtyCharactersWithItsLength) {
    EXPECT_EQ(ShownValue(Repeated("a", 60)), Quoted(Repeated("a", 60)));
    EXPECT_EQ(ShownValue(Repeated("a", 131072)), Quoted(Repeated("a", 60), "(131072 bytes)"));
    // Escapes count as the four characters they show, and are never cut in half.
    EXPECT_EQ(ShownValue(Repeated("a", 58) + "\x01" + "b"),
              Quoted(Repeated("a", 58), "(60 bytes)"));
    EXPECT_EQ(ShownValue(Repeated("\xff", 30)), Quoted(Repeated("\\xFF", 15), "(30 bytes)"));
    // A multi-byte character counts as one.
    EXPECT_EQ(ShownValue(Repeated("\xe2\x94\x80", 60)), Quoted(Repeated("\xe2\x94\x80", 60)));
}

TEST(ShownValueTest, ANameIsShownAsItIsUnlessItNeedsEscapes) {
    EXPECT_EQ(ShownName("--bogus"), "--bogus");
    EXPECT_EQ(ShownName("--\x1b"), "'--\\x1B'");
    EXPECT_EQ(ShownName("--" + Repeated("x", 100)),
              Quoted("--" + Repeated("x", 58), "(102 bytes)"));
}

}  // namespace
}  // namespace cs
