/*
 * Guards the quotation table and the random choice from it. The first three tests read the table
 * directly: the layout of its entries, that none is repeated, and the exact wording of a few. The
 * last one predicts the choice from a seeded machine and compares it with what WriteQuotation
 * prints.
 */
#include "shell/quotations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "test_machine.h"

namespace cs {
namespace {

TEST(QuotationsTest, EveryEntryHasTheFormOfTheTable) {
    int without_attribution = 0;
    for (const Quotation& entry : Quotations()) {
        // Has to stop the test here, since back() on an empty entry is undefined.
        ASSERT_GE(entry.size(), 1u);
        ASSERT_LE(entry.size(), 14u);
        for (std::string_view line : entry) {
            EXPECT_FALSE(line.empty());
            EXPECT_LE(line.size(), 79u) << line;  // ASCII only, so bytes are characters
            for (char c : line) EXPECT_TRUE(c >= 32 && c < 127) << line;
        }
        const std::string_view last = entry.back();
        // The mark " - " is three characters long, so a longer line is needed for a name to follow
        // it.
        const bool attributed = last.rfind(" - ", 0) == 0 && last.size() > 3;
        if (!attributed) {
            ++without_attribution;
            EXPECT_EQ(entry.size(), 1u) << "only a single-line entry may lack an attribution";
        }
        // Written as i + 1 < size so that the last line is left out without an unsigned
        // subtraction.
        for (std::size_t i = 0; i + 1 < entry.size(); ++i) {
            EXPECT_NE(entry[i].rfind(" - ", 0), 0u) << "attribution only on the last line";
        }
    }
    EXPECT_EQ(without_attribution, 1);
}

TEST(QuotationsTest, NoQuotationAppearsTwice) {
    // Comparing first lines is stricter than comparing entries: two different quotations that open
    // with the same line would fail too.
    std::set<std::string_view> first_lines;
    for (const Quotation& entry : Quotations()) first_lines.insert(entry.front());
    EXPECT_EQ(first_lines.size(), Quotations().size());
}

TEST(QuotationsTest, MendedEntriesHaveTheirExactWordsAndSources) {
    // Texts checked against their sources: a translation in the public domain named with its
    // translator, a letter's recipient spelt as he spelt it, a sonnet named within its
    // sequence.
    const Quotation expected[] = {
        {"The life which is unexamined is not worth living.",
         " - Plato, Apology 38a (tr. Benjamin Jowett)"},
        {"In this world nothing can be said to be certain, except death and taxes.",
         " - Benjamin Franklin, letter to Jean-Baptiste Le Roy, 1789"},
        {"How do I love thee? Let me count the ways.",
         " - Elizabeth Barrett Browning, Sonnets from the Portuguese, Sonnet 43"},
    };
    for (const Quotation& entry : expected) {
        // The search compares whole entries, so a changed line break or attribution fails as well
        // as a changed word.
        const auto found = std::find(Quotations().begin(), Quotations().end(), entry);
        EXPECT_NE(found, Quotations().end()) << entry.front();
    }
    for (const Quotation& entry : Quotations()) {
        for (std::string_view line : entry) {
            EXPECT_EQ(line.find("Socrates"), std::string_view::npos) << "the words are Plato's";
            EXPECT_EQ(line.find("Leroy"), std::string_view::npos) << line;
        }
    }
}

class WriteQuotationTest : public testing::MachineTest {};

TEST_F(WriteQuotationTest, WritesTheEntryThatTheDrawChooses) {
    // Every entry can be chosen; each draw picks int(r * 47).
    std::set<std::string> seen;
    for (int run = 0; run < 2000; ++run) {
        machine().Seed(static_cast<std::uint64_t>(run));
        const double r = machine().Random();
        const auto k = static_cast<std::size_t>(r * kQuotationCount);
        // The prediction used up a draw, so the same seed is set again; WriteQuotation then draws
        // the same r. An r of 0.5 gives 23.5, cut to entry 23.
        machine().Seed(static_cast<std::uint64_t>(run));
        platform::StringOut out;
        WriteQuotation(out);
        std::string expected;
        for (std::string_view line : Quotations()[k]) (expected += line) += '\n';
        ASSERT_EQ(out.str(), expected);
        seen.insert(out.str());
    }
    // With 47 entries, 2000 seeds give about 42 draws to each, enough for all of them to turn up.
    // Texts are counted, so a repeated entry would also make this fall short.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kQuotationCount));
}

}  // namespace
}  // namespace cs
