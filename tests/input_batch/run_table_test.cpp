#include <gtest/gtest.h>

#include <string>

#include "input_batch/run_table.h"
#include "input_batch/table_fixture.h"
#include "state/program_state.h"

namespace {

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
        g.nDigitsRun = c.width;
        EXPECT_EQ(padNumber(c.text), c.padded) << c.width << " '" << c.text << "'";
    }
    g.nDigitsRun = 0;
}

TEST(RunTableRules, ShownNamesCaptionsAndTransmissions) {
    EXPECT_EQ(lastTen("KQ123456789012"), "3456789012");
    EXPECT_EQ(lastTen("0123456789"), "0123456789");
    EXPECT_EQ(lastTen("12"), "12");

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

    for (auto [value, text] :
         {std::pair{1.0f, "1"}, {0.85f, "0.85"}, {0.12345f, "0.123"}, {0.9996f, "1"}, {0.0f, "0"}})
        EXPECT_EQ(transRankText(value), text) << value;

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

    f->showRankRow(21);
    f->showRankRowC(21);
    EXPECT_FALSE(f->Crank[21].Visible());
    EXPECT_FALSE(f->CrankC[21].Visible());
    f->showRankRowC(2);
    EXPECT_TRUE(f->CrankC[2].Visible() && f->TfilenameC[2].Visible() && f->TfilenameC1[2].Visible());
}

} // namespace
