#pragma once
// A small run table of real files for the run viewer's tests: the start-up ran, the batch source is the
// laboratory format, and ranks 1..3 hold 64 x 64 raw files KE0001.dat ... KE0003.dat with transmission
// files KE0101.dat ... (copy 1) and KE0201.dat ... (copy 2) in the folder runs/ of the program directory.
// Each file has its own monitor (raw: 1000 * rank, transmission copy c: 100000 * c + rank) and its own
// count in every cell (raw: rank, transmission: 10 * rank), so a test can tell which file was read.

#include <filesystem>
#include <string>

#include "app/form1.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/frun.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/orn_fixtures.h"
#include "support/program_dir.h"

class BatchRunsTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        // The classic input, which the run fills, loads first: its load takes its context files.
        forms::form<FEnterData>();
        // So does the batch window, whose load takes the context too; the values below come after.
        forms::form<FEnterdata3>();
        // The graph's one notice about a curve without a positive point is not what these tests look at.
        g.negMsgShown = 1;
        g.iOldProcess = 0;
        g.iDemo = 0;
        g.iHelpBeg = 0;
        g.LCWavDist = "stored_values";
        g.LCCalMeth = "cell_by_cell";
        g.LComboSource = g.batchSourceName = "MOKQ_MO20_(ORN)";
        g.idsource = g.batchSource = 1;
        g.batchUnit = "mm";
        g.EWav = 6;
        g.EDist = 3000;
        g.EradBC = 4;
        g.batchDir = path("runs");
        std::filesystem::create_directories(g.batchDir);
        g.namePrefix = "KE";
        g.nameSuffix = ".dat";
        for (int r = 1; r <= 3; ++r) {
            g.C_runFile(r, 1) = runName(r);
            writeRun(runName(r), 1000 * r, r);
            for (int copy = 1; copy <= 2; ++copy) {
                g.C_transFile(r, copy) = transName(r, copy);
                writeRun(transName(r, copy), 100000 * copy + r, 10 * r);
            }
            g.transRank(r) = 0.5f + 0.1f * r;
        }
        g.lranklast = 3;
        forms::clearMessages();
    }
    static std::string runName(int r) { return "000" + std::to_string(r); }
    static std::string transName(int r, int copy) {
        return "0" + std::to_string(copy) + "0" + std::to_string(r);
    }
    static std::string runPath(const std::string& name) { return g.batchDir + "/KE" + name + ".dat"; }
    // A 64 x 64 raw file of the run folder, without the trailer values that would replace the batch's.
    static void writeRun(const std::string& name, int monitor, uint32_t count) {
        OrnRawFile f;
        f.nx = f.ny = 64;
        const std::string m = std::to_string(monitor);
        f.header.monitorText = std::string(8 - m.size(), ' ') + m;
        f.counts.assign(64 * 64, count);
        f.trailer = "\r\n";
        writeBinaryFile(runPath(name), ornRawBytes(f));
    }
    // The rows of the batch tables the run viewer reads: row k shows rank firstRank + k.
    static FEnterdata3& batchRows(int firstRank = 1) {
        FEnterdata3& b = forms::form<FEnterdata3>();
        for (int k = 0; k <= 25; ++k)
            for (auto* buttons : {&b.Crank, &b.CrankT, &b.CrankC})
                buttons->Load(k).Caption(std::to_string(firstRank + k));
        return b;
    }
    static Frun& viewer() { return forms::form<Frun>(); }
};
