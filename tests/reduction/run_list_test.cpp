/*
 * Checks how VQolSyntaxAnalysis turns a typed run list into the entries 1 to g.nta of g.runList,
 * rewrites the text in place and reports what it does not take in one message. The fixture resets
 * g and the recorded messages before each test, but the cases within a test share g, so a shorter
 * list follows a longer one on purpose of no left-over entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/message_box.h"
#include "reduction/run_list.h"
#include "state/program_state.h"

namespace {

class RunListTest : public ::testing::Test {
protected:
    void SetUp() override {
        g = ProgramState{};
        forms::setServiceMode(forms::ServiceMode::Scripted);
        forms::clearMessages();
    }
    // Reads only up to nta; entries beyond it are checked separately where they matter.
    static std::vector<std::string> runs() {
        std::vector<std::string> r;
        for (int i = 1; i <= g.nta; ++i) r.push_back(g.runList(i));
        return r;
    }
};

// Leaves a blank after the last number as well: numbers(1, 3) is "1 2 3 ".
std::string numbers(int from, int to) {
    std::string t;
    for (int i = from; i <= to; ++i) t += std::to_string(i) + " ";
    return t;
}

} // namespace

TEST_F(RunListTest, RangesAreExpandedAndTheTextNormalised) {
    struct Case {
        std::string typed;
        std::vector<std::string> runs;
        std::string text; // afterwards
    };
    // An accepted range is written out and each run comes back with two blanks before it. In
    // "-3-1" the first minus is a sign and the second joins the range. The text with two leading
    // blanks is the exception: it comes back as typed, and its empty first run counts in nta.
    const Case cases[] = {
        {"12   15-17 30", {"12", "15", "16", "17", "30"}, "  12  15  16  17  30"},
        {"12 15-17 30   ", {"12", "15", "16", "17", "30"}, "  12  15  16  17  30"},
        {" 7", {"7"}, "  7"},
        {"-5", {"-5"}, "  -5"},                   // a leading minus: the item as typed
        {"  12 13", {"", "12", "13"}, "  12 13"}, // two leading blanks: an empty first run
        {"00120-122 1z3", {"120", "121", "122", "13"}, "  120  121  122  13"}, // a z is dropped
        {"-3-1 abc", {"-3", "-2", "-1", "0", "1", "abc"}, "  -3  -2  -1  0  1  abc"},
        {"32765-32767", {"32765", "32766", "32767"}, "  32765  32766  32767"},
    };
    // g is not reset between cases: " 7" follows a list of five runs, so entry 2, which held 15,
    // has to be emptied.
    for (const Case& c : cases) {
        std::string text = c.typed;
        EXPECT_EQ(VQolSyntaxAnalysis(text), 0);
        EXPECT_EQ(runs(), c.runs) << c.typed;
        EXPECT_EQ(text, c.text) << c.typed;
        EXPECT_TRUE(forms::shownMessages().empty()) << c.typed;
        EXPECT_EQ(g.runList(static_cast<long>(c.runs.size()) + 1), "") << c.typed; // no run left over
    }
}

TEST_F(RunListTest, RefusedItemsAreReported) {
    // The five refused items share one message in the order typed, and the good items around them
    // are still taken. A range with an end out of bounds, such as 1-40000, is refused whole, not
    // cut to the runs that fit.
    std::string text = "3 9-7 4-x 1-40000 5- 1-2-3 8";
    VQolSyntaxAnalysis(text);
    EXPECT_EQ(runs(), (std::vector<std::string>{"3", "8"}));
    EXPECT_EQ(text, "  3  8");
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "These items of the run list are not taken:"
                                         "\n\r9-7: the range runs downwards"
                                         "\n\r4-x: a range joins two whole numbers from -32768 to 32767"
                                         "\n\r1-40000: a range joins two whole numbers from -32768 to 32767"
                                         "\n\r5-: a range joins two whole numbers from -32768 to 32767"
                                         "\n\r1-2-3: a range joins two whole numbers from -32768 to 32767");
}

TEST_F(RunListTest, FiftyRunsAndFortyNineItemsAtMost) {
    struct Case {
        std::string typed;
        int nta;
        std::string last, message;
    };
    // Two limits apply: 50 runs and 49 typed items. "1-50" is one item and fills the list, while
    // fifty single numbers stop at 49. "1-45 46-52" takes 46 to 50 from its second range and loses
    // 51 and 52.
    const Case cases[] = {
        {"1-60 70", 50, "50", "1-60: a list holds 50 runs, the runs from 51 on are not taken"},
        {"1-45 46-52", 50, "50", "46-52: a list holds 50 runs, the runs from 51 on are not taken"},
        {"1-50", 50, "50", ""},
        {numbers(1, 50), 49, "49", "50 and what follows: a list takes 49 items"},
        {"-32768--32700", 0, "", "-32768--32700: a range joins two whole numbers from -32768 to 32767"},
        {"32767-40000", 0, "", "32767-40000: a range joins two whole numbers from -32768 to 32767"},
    };
    for (const Case& c : cases) {
        forms::clearMessages();
        std::string text = c.typed;
        VQolSyntaxAnalysis(text);
        EXPECT_EQ(g.nta, c.nta) << c.typed;
        // The first three cases fill entry 50, so the later ones also show that it is emptied
        // again.
        EXPECT_EQ(g.runList(50), c.nta == 50 ? c.last : "") << c.typed;
        // With no runs there is no last one to compare; the list counts from 1.
        if (c.nta > 0) {
            EXPECT_EQ(g.runList(c.nta), c.last) << c.typed;
        }
        if (c.message.empty()) {
            EXPECT_TRUE(forms::shownMessages().empty()) << c.typed;
        } else {
            ASSERT_EQ(forms::shownMessages().size(), 1u) << c.typed;
            EXPECT_EQ(forms::shownMessages()[0],
                      "These items of the run list are not taken:\n\r" + c.message);
        }
    }
}

TEST_F(RunListTest, AnEmptyTextSaysNoInputAndChangesNothing) {
    // Gives the list two runs first, so that the empty text has something it could wrongly clear.
    std::string text = "4 5";
    VQolSyntaxAnalysis(text);
    std::string empty;
    EXPECT_EQ(VQolSyntaxAnalysis(empty), 0);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "No input");
    EXPECT_EQ(empty, "");
    EXPECT_EQ(runs(), (std::vector<std::string>{"4", "5"}));
}
