// A session's history replays to its end in a fresh program, whatever the session met on the way: an input
// the correction refused, a demonstration before the user's own work.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/form1.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "reduction/fmult.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

// The files of the program directory a data input writes for the next start and for the replay: the
// context files, the fast-start file and the history.
const char* const kInputFiles[] = {"datv/CWavDist.txt",   "datv/Csmooth.txt",   "datv/CalMeth.txt",
                                   "datv/MKQWavDist.txt", "datv/MKQcentre.txt", "datv/MKQradBC.txt",
                                   "datv/IDSource.txt",   "datv/FastStart.txt"};

class SessionReplay : public ClassicSampleTest {
protected:
    // The curve files a store of the group `suffix` wrote for the spheres, with the program directory
    // taken out of the paths their report names.
    std::map<std::string, std::string> storedGroup(const std::string& suffix) const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(dir + "tmp")) {
            const std::string name = e.path().filename().string();
            if (!name.starts_with("KQsphere_" + suffix)) continue;
            std::string text = readTextFile(e.path().string());
            for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
                text.replace(at, dir.size(), "<dir>/");
            files[name] = text;
        }
        return files;
    }
    // What the input files and the history hold ("<missing>" for a file that is not there).
    std::map<std::string, std::string> inputFiles() const {
        std::map<std::string, std::string> files;
        for (const char* name : kInputFiles)
            files[name] = fs::exists(path(name)) ? read(name) : std::string("<missing>");
        files["history"] = readTextFile(g.histoPath);
        return files;
    }
    static int dataInputs(const std::string& history) {
        int n = 0;
        for (size_t at = history.find("EnterData\r\n"); at != std::string::npos;
             at = history.find("EnterData\r\n", at + 1))
            ++n;
        return n;
    }
};

} // namespace

// A value the correction cannot take (a data monitor of 1E-37, or a distance of 1E-18, against the empty
// cell's), given with one data file or with a second one answered "Calculation over several data files",
// is refused: nothing is corrected. The user mends it, applies the ring and stores a group. The refused input
// leaves nothing on disk (its block, the fast-start file and the context files are as before its OK), so
// that the session's history replays to its end in a fresh program and stores the group as the session did.
// The history held both inputs, and its replay stopped at the first.
TEST_F(SessionReplay, AnInputTheCorrectionRefusedIsNotRecorded) {
    const struct {
        const char* what;
        forms::ControlArray<forms::TextBox> FEnterData::*row;
        const char *refused, *mended;
        bool severalFiles;
    } cases[] = {
        {"a data monitor of 1E-37", &FEnterData::Mdata1, "1E-37", "150000", false},
        {"a distance of 1E-18", &FEnterData::DData1, "1E-18", "2000", false},
        {"a data monitor of 1E-37 in the first of two files", &FEnterData::Mdata1, "1E-37", "150000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClassicSampleTest::SetUp(); // a fresh start
        if (c.severalFiles) secondSample("sample/KQsphere.dat");
        f->CReadFiles_Click();
        const std::map<std::string, std::string> before = inputFiles();
        forms::TextBox& box = (f->*c.row)[0];
        box.Text(c.refused);
        f->EnterDataOK_Click();
        if (c.severalFiles) forms::form<FMult>().CMult_Click(2);
        ASSERT_EQ(g.uncorrected, Uncorrected::correctionRefused);
        EXPECT_EQ(inputFiles(), before);

        box.Text(c.mended);
        f->EnterDataOK_Click();
        if (c.severalFiles) forms::form<FMult>().CMult_Click(2);
        ASSERT_EQ(g.uncorrected, Uncorrected::no);
        applyRing();
        storeGroup("good");
        const std::map<std::string, std::string> live = storedGroup("good");
        ASSERT_FALSE(live.empty());
        const std::string history = readTextFile(g.histoPath);
        EXPECT_EQ(dataInputs(history), 1) << history;

        EXPECT_EQ(replayInFreshProgram(history), std::vector<std::string>{});
        EXPECT_EQ(storedGroup("good"), live);
    }
}

// A history written before the refused input was left out holds it, the session's next input after it: its
// replay says the refusal, as the session did, and plays on to its end, storing the group. The history of
// the replay holds the session's steps without the refused input. The replay stopped at the refused input.
TEST_F(SessionReplay, AnOlderHistoryPlaysOnAfterTheInputTheCorrectionRefused) {
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing();
    storeGroup("good");
    const std::map<std::string, std::string> live = storedGroup("good");
    const std::string history = readTextFile(g.histoPath);
    std::string refused = history.substr(0, history.find("Filter\r\n"));
    refused.replace(refused.find("150000 0.83"), 6, "1E-37");

    const std::vector<std::string> shown = replayInFreshProgram(refused + history);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].find("Data file 1 cannot be corrected"), 0u) << shown[0];
    EXPECT_EQ(storedGroup("good"), live);
    EXPECT_EQ(readTextFile(g.histoPath), history);
}
