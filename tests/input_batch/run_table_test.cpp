/*
 * Checks the rules behind the run table: zero padding, limits on typed transmissions and
 * thicknesses, the short forms of names and numbers, and which controls appear with a row. Apart
 * from the row test, the checks mostly walk a list of inputs with their expected results, and the
 * failure message carries the input so that the failing case can be told from its neighbours. The
 * padding width travels through the shared state g, while the row test works on the window f of
 * its fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/value_ranges.h"
#include "input_batch/run_table.h"
#include "input_batch/table_fixture.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

// The width is not an argument: padNumber reads g.batchDigits, so it is set before each call.
// Zeros go in front up to that width whatever the characters are ("ab" at 4 gives "00ab"), and a
// longer text comes back uncut.
TEST(RunTableRules, PadNumber) {
    struct Case {
        int16_t width;
        const char* text;
        const char* padded;
    };
    const Case cases[] = {
        {4, "12", "0012"}, {4, "123456", "123456"}, {4, "", "0000"},
        {4, "ab", "00ab"}, {4, "1234", "1234"},     {0, "12", "12"},
        {0, "", ""},       {7, "12345", "0012345"}, {-3, "5", "5"}, // a width never set below 0 pads nothing
    };
    for (const Case& c : cases) {
        g.batchDigits = c.width;
        EXPECT_EQ(padNumber(c.text), c.padded) << c.width << " '" << c.text << "'";
    }
    // The last case leaves a width of -3 in the shared state; 0 pads nothing for whatever runs
    // next in this process.
    g.batchDigits = 0;
}

// A transmission is a finite single above 0 and at most 1, a thickness one above 0; what is none gets a
// reason, which says a number beyond the singles is one. (The valid characters come with the program
// directory's tables.)
class TypedRunValues : public ReaderTest {};

TEST_F(TypedRunValues, TransmissionsAndThicknesses) {
    const struct {
        const char* text;
        bool transmission, thickness;
    } cases[] = {
        {"0.52", true, true},    {"1", true, true},      {"1.", true, true},      {" 0.5 ", true, true},
        {"1.5", false, true},    {"1e39", false, false}, {"1e400", false, false}, {"0", false, false},
        {"-0.52", false, false}, {"0,52", false, false}, {"NaN", false, false},   {"inf", false, false},
        {"", false, false},      {"x", false, false},    {"1e-50", false, false}, {"2.5E1", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both checks get the same text because their upper limits differ: 2.5E1 is refused as a
        // transmission but accepted as a thickness.
        const TypedNumber t = checkContextValue(ContextValue::Transmission, c.text),
                          d = checkContextValue(ContextValue::Thickness, c.text);
        EXPECT_EQ(t.value.has_value(), c.transmission);
        EXPECT_EQ(d.value.has_value(), c.thickness);
        EXPECT_EQ(t.refusal.empty(), c.transmission);
        // 1e39 overflows a single and 1e400 even a double, yet both refusals must start with the
        // same words; rfind from position 0 tests just the start.
        if (std::string(c.text).find("e39") != std::string::npos || std::string(c.text) == "1e400") {
            EXPECT_EQ(t.refusal.rfind(kBeyondSingleRange, 0), 0u) << t.refusal;
        }
    }
    EXPECT_EQ(checkContextValue(ContextValue::Transmission, "1.5").refusal,
              "The transmission must lie above 0 and at most 1:  1.5");
    // The accepted value is the single nearest to 0.52, so comparing with the double 0.52 would
    // fail.
    EXPECT_EQ(*checkContextValue(ContextValue::Transmission, "0.52").value, static_cast<double>(0.52f));
}

TEST(RunTableRules, ShownNamesCaptionsAndTransmissions) {
    EXPECT_EQ(lastTen("KQ123456789012"), "3456789012");
    EXPECT_EQ(lastTen("0123456789"), "0123456789");
    EXPECT_EQ(lastTen("12"), "12");

    // Ranks run from 1 to 1000, and 0 means the caption holds none.
    for (auto [caption, rank] : {std::pair{"1", 1},
                                 {"1000", 1000},
                                 {" 42 ", 42},
                                 {"0", 0},
                                 {"1001", 0},
                                 {"", 0},
                                 {"4.5", 0},
                                 {"x", 0},
                                 {"-3", 0}})
        EXPECT_EQ(rankOfCaption(caption), rank) << "'" << caption << "'";

    // Three decimals at most, without trailing zeros: 0.9996 rounds to 1.000 and shows as "1".
    for (auto [value, text] :
         {std::pair{1.0f, "1"}, {0.85f, "0.85"}, {0.12345f, "0.123"}, {0.9996f, "1"}, {0.0f, "0"}})
        EXPECT_EQ(transRankText(value), text) << value;

    // Only the whole names "." and ".." are refused for their dots, so "..x" passes.
    for (auto [name, plain] : {std::pair{"data_corr_1D", true},
                               {"", false},
                               {".", false},
                               {"..", false},
                               {"a/b", false},
                               {"a\\b", false},
                               {"..x", true},
                               {"tab\there", false}})
        EXPECT_EQ(isPlainName(name), plain) << "'" << name << "'";
}

class RunTableRowsTest : public BatchTableTest {};

TEST_F(RunTableRowsTest, ShowRankRowRevealsOneRowOfBothTablesAndIgnoresRowsAbove20) {
    f->showRankRow(3);
    for (int c = 1; c <= 5; ++c) {
        EXPECT_TRUE(f->rawNameBoxes(c)[3].Visible());
        EXPECT_TRUE(f->transNameBoxes(c)[3].Visible());
        EXPECT_FALSE(f->rawNameBoxes(c)[4].Visible());
    }
    for (auto* b : {&f->Crank[3], &f->CrankT[3]}) EXPECT_TRUE(b->Visible());
    for (auto* b : {&f->Ttitle[3], &f->Ttransmission[3], &f->TthckSample[3]}) EXPECT_TRUE(b->Visible());
    EXPECT_FALSE(f->CrankC[3].Visible());

    // Row 21 is the first past the limit, and neither call may reveal it.
    f->showRankRow(21);
    f->showRankRowC(21);
    EXPECT_FALSE(f->Crank[21].Visible());
    EXPECT_FALSE(f->CrankC[21].Visible());
    f->showRankRowC(2);
    EXPECT_TRUE(f->CrankC[2].Visible() && f->TfilenameC[2].Visible() && f->TfilenameC1[2].Visible());
}

} // namespace
