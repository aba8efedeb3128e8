// A serial run treats every file with the context the first was treated with: the cell size the first
// file's input took (the reader's, or one typed in its box) is that of each later file, whatever the later
// file's reading gives.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "reduction/fmult.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

namespace {

class SerialCellSize : public ClassicSampleTest {
protected:
    // Three curves as the data files of a simple_1D input, read; the input's OK is left to the caller.
    void readThreeCurves() {
        curveDataFiles(3, 50, [](int k, int i) {
            return std::array<double, 3>{0.01 * i, 100.0 / i + k, 1.0};
        });
        g.ndlu = 3;
        g.NbSamples = 2;
        f->CReadFiles_Click();
    }
    // "serial run" chosen for the files, then played to its end.
    static void serialRun() {
        forms::form<FMult>().CMult_Click(1);
        Form3& w = forms::form<Form3>();
        w.Cseq_Click();
        for (int ticks = 0; w.TimerSeq.Enabled() && ticks < 200; ++ticks) w.TimerSeq_Timer();
        ASSERT_FALSE(w.TimerSeq.Enabled());
    }
    // The cell size of each data file's context line in the history (field 5), in order.
    std::vector<std::string> recordedCells() const {
        std::vector<std::string> cells;
        const std::string history = readTextFile(g.histoPath);
        for (size_t at = history.find(".txt curve"); at != std::string::npos;
             at = history.find(".txt curve", at + 1)) {
            const size_t start = history.find("\r\n", at) + 2;
            const std::string line = history.substr(start, history.find("\r\n", start) - start);
            std::vector<std::string> f;
            for (size_t from = 0;;) {
                const size_t blank = line.find(' ', from);
                f.push_back(line.substr(from, blank == std::string::npos ? blank : blank - from));
                if (blank == std::string::npos) break;
                from = blank + 1;
            }
            cells.push_back(f.size() > 4 ? f[4] : "");
        }
        return cells;
    }
};

} // namespace

TEST_F(SerialCellSize, EachFileTakesTheFirstFilesCellSize) {
    struct Case {
        const char* typed; // in the first data row's cell box before OK; nullptr: as read
        const char *recorded, *shown;
    };
    // The curve reader gives every reading its cell size, 1, whatever the context file holds.
    const Case cases[] = {{nullptr, "1", "Cell size 1.00"}, {"2.5", "2.5", "Cell size 2.50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "as read");
        if (c.typed) ClassicSampleTest::SetUp(); // a fresh start
        readThreeCurves();
        if (c.typed) {
            f->CData1[0].Text(c.typed);
            int key = 13;
            f->CData1_KeyPress(0, key);
        }
        f->EnterDataOK_Click();
        serialRun();
        EXPECT_EQ(g.Ecell, std::stof(c.recorded));
        EXPECT_EQ(fileTableLine("Cell size "), c.shown) << "the last file's";
        // The input of the three files, then each later file's read.
        EXPECT_EQ(recordedCells(),
                  (std::vector<std::string>{c.recorded, c.recorded, c.recorded, c.recorded, c.recorded}));
    }
}
