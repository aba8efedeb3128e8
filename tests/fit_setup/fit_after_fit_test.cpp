// A fit after a fit of the other dimension, in one program run: the README's sample, its ring, then the
// two fits. The second gives the record, the khi2 and the end values that a fresh program started on the
// same context files gives when it plays the second fit alone: nothing the window kept from the first fit
// decides the second, only what it shows.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

struct SphereFit {
    const char* type;
    const char* intensity;
    const char* width;
    const char* cycles;
};

const SphereFit kCurveFit{"1_dimension", "37000", "3", "20"};
const SphereFit kMapFit{"2_dim._XY", "10000", "3", "3"};

// What a fit leaves: its context file, its set-up file, its block in the history, the total khi2 and the
// end values.
struct Outcome {
    std::string context, setUp, block, khi2;
    std::vector<double> values;
};

} // namespace

class FitAfterFit : public ClassicSampleTest {
protected:
    // The sample read and confirmed, the ring applied.
    void treatedSample() {
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
    }
    static void run(const SphereFit& fit) {
        ASSERT_TRUE(readmeSphereModel(fit.type, fit.intensity, fit.width, fit.cycles));
        forms::form<FFit>().FitOK_Click();
    }
    Outcome outcome() const {
        const std::string history = readTextFile(g.histoPath);
        const size_t block = history.rfind("FIT\r\n");
        Outcome o{read("datv/FitContext.txt"),
                  read("datv/FITdat.txt"),
                  block == std::string::npos ? "" : history.substr(block),
                  g.khi2Text,
                  {}};
        for (int i = 1; i <= g.MP; ++i) o.values.push_back(g.parr(i));
        return o;
    }
    // The fit context files, as a program started next finds them.
    std::map<std::string, std::string> contextFiles() const {
        return {{"datv/FitContext.txt", read("datv/FitContext.txt")},
                {"datv/FITdat.txt", read("datv/FITdat.txt")}};
    }
    // A fresh program on `files`: the sample treated as before, then `fit` alone.
    Outcome freshProgram(const std::map<std::string, std::string>& files, const SphereFit& fit) {
        WindowsTest::SetUp();
        for (const auto& [name, text] : files) write(name, text);
        openInput();
        chooseSampleSet();
        treatedSample();
        run(fit);
        return outcome();
    }
};

// The ring's curve fitted first, then the map (the user's run: the map's fit took "versus_Y_axis" and ended
// at a khi2 of 0.679 where a fresh program reads "none" and 0.878), and the other way round.
TEST_F(FitAfterFit, TheSecondFitIsAFreshProgramsFit) {
    const struct { SphereFit first, second; } cases[] = {{kCurveFit, kMapFit}, {kMapFit, kCurveFit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first.type) + " then " + c.second.type);
        WindowsTest::SetUp();
        openInput();
        chooseSampleSet();
        treatedSample();
        run(c.first);
        const std::map<std::string, std::string> files = contextFiles();
        run(c.second);
        const Outcome live = outcome();
        forms::clearMessages();
        const Outcome fresh = freshProgram(files, c.second);
        EXPECT_EQ(live.context, fresh.context);
        EXPECT_EQ(live.setUp, fresh.setUp);
        EXPECT_EQ(live.block, fresh.block);
        EXPECT_EQ(live.khi2, fresh.khi2);
        EXPECT_EQ(live.values, fresh.values);
    }
}
