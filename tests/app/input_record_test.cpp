// The record of a data input stands only for an input the correction takes: what each state the data can be
// left in after a correction step does to the record that waits for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/input_record.h"
#include "reduction/uncorrected_data.h"
#include "support/program_dir.h"

namespace {

using InputRecordTest = ProgramDirTest;

TEST_F(InputRecordTest, TheCorrectionsVerdictDecidesWhetherTheRecordStays) {
    const struct {
        Uncorrected state;
        bool waits, putBack;
    } cases[] = {
        {Uncorrected::no, false, false},              // corrected
        {Uncorrected::contextUnusable, false, false}, // waits for a value another input gives
        {Uncorrected::noCalibrationAverage, false, false},
        {Uncorrected::correctionRefused, false, true},
        {Uncorrected::awaitingMultChoice, true, false}, // no correction yet
        {Uncorrected::awaitingInputOK, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        write("tmp/history.txt", "before\r\n");
        std::filesystem::remove(path("tmp/new.txt"));
        InputRecord::awaitCorrection({path("tmp/history.txt"), path("tmp/new.txt")});
        write("tmp/history.txt", "before\r\nthe input\r\n");
        write("tmp/new.txt", "made by the input\r\n");
        InputRecord::dataNow(c.state);
        EXPECT_EQ(InputRecord::awaiting(), c.waits);
        EXPECT_EQ(read("tmp/history.txt"), c.putBack ? "before\r\n" : "before\r\nthe input\r\n");
        EXPECT_EQ(std::filesystem::exists(path("tmp/new.txt")), !c.putBack);
        // A record still waiting takes the verdict of the correction that comes.
        if (c.waits) {
            InputRecord::dataNow(Uncorrected::correctionRefused);
            EXPECT_EQ(read("tmp/history.txt"), "before\r\n");
        }
        EXPECT_FALSE(InputRecord::awaiting());
    }
}

} // namespace
