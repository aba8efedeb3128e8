#pragma once
// The sample batch as a user runs it: "Full run new", the Berlin format, both command files through the
// dialog, the summed area 55-74, the transmissions of the data files, and the Berlin output; what the
// classic input holds once it has read the ORN sample set; the files the correction writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/form1.h"
#include "input_batch/fenterdata3.h"
#include "input_classic/fenterdata.h"
#include "input_classic/layout.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/batch_sample.h"
#include "support/program_dir.h"
#include "support/typing.h"

namespace samplebatch {

namespace fs = std::filesystem;
using namespace batchsample;

constexpr int kEnter = 13;

// What the classic input holds once it has read its files: what it said, the status of the reading, the
// paths of the slots (below the program directory), the boxes of the rows it shows, the values of each
// file's slot and the maps the corrections start from.
struct ClassicRead {
    std::vector<std::string> messages;
    int lsuccess = -1;
    std::vector<std::string> paths, rows;
    std::vector<float> values, maps;
    bool operator==(const ClassicRead&) const = default;
};

// The same reading, item by item: a failure names the item.
inline void expectSameRead(const ClassicRead& a, const ClassicRead& b) {
    EXPECT_EQ(a.messages, b.messages);
    EXPECT_EQ(a.lsuccess, b.lsuccess);
    EXPECT_EQ(a.paths, b.paths);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.values, b.values);
    EXPECT_TRUE(a.maps == b.maps);
}

inline std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SampleBatchCorrectionTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        openBatch();
        takeScatteringRuns();
        takeTransmissionRuns();
    }
    // "Full run new" on the start panel: the batch window.
    void openBatch() {
        forms::form<Form1>().FullSoft_Click();
        w = &forms::form<FEnterdata3>();
    }
    // The Berlin format chosen, and series.sca picked with "input with dialog box".
    void takeScatteringRuns() const {
        w->Datatype.Text("QN-KWE_Berlin");
        w->Datatype_Click();
        forms::queueOpenFile({dir + "sample/batch/series.sca"});
        w->CdialogboxData_Click();
    }
    // series.sct picked, the summed area 55-74 typed, the transmissions of data files 1 to 6 calculated and
    // the Berlin output chosen: the batch ready for "calculate corrected files with:".
    void takeTransmissionRuns() const {
        forms::queueOpenFile({dir + "sample/batch/series.sct"});
        w->CdialogboxData_Click();
        for (forms::TextBox* b : {&w->TX1, &w->TX2, &w->TY1, &w->TY2}) {
            b->Text(std::to_string(b == &w->TX1 || b == &w->TY1 ? kAreaLow : kAreaHigh));
            b->KeyPress(kEnter);
        }
        w->ComboCalcTrans.ListIndex(2); // "data files"
        w->ComboCalcTrans_Click();
        w->TcalcTrf.Text("1");
        w->TcalcTrt.Text(std::to_string(kSamples));
        w->CcalcTrans_Click();
        w->CoutFormat.Text("QN-KWE_Berlin");
        w->CoutFormat_Click();
        ASSERT_TRUE(messages().empty()) << messages().front();
        ASSERT_EQ(w->TtransCalibrate.Text(), "0.52");
    }
    static const std::vector<std::string>& messages() { return forms::shownMessages(); }
    // "classic" on the start panel and, unless the input keeps the format its list shows, the laboratory
    // data format chosen; the form.
    static FEnterData& openClassicInput(bool chooseFormat = true) {
        forms::form<Form1>().FullSoft0_Click();
        FEnterData& f = forms::form<FEnterData>();
        if (chooseFormat) {
            f.Datatype.Text("MOKQ_MO20_(ORN)");
            f.Datatype_Click();
        }
        return f;
    }
    // A file of sample/ chosen with a role button of the classic input.
    void choose(FEnterData& f, void (FEnterData::*button)(), const std::string& name) const {
        forms::queueOpenFile({dir + "sample/" + name});
        (f.*button)();
    }
    // The ORN sample set chosen in the classic input as the README's walk-through chooses it (the format
    // too, unless `chooseFormat` is false); the form.
    FEnterData& chooseOrnSampleSet(bool chooseFormat = true) const {
        FEnterData& f = openClassicInput(chooseFormat);
        choose(f, &FEnterData::CInSample_Click, "KQsphere.dat");
        choose(f, &FEnterData::CInSubstract_Click, "KQempty_cell.dat");
        choose(f, &FEnterData::CInCalibrate_Click, "KQwater.dat");
        choose(f, &FEnterData::CInBackground_Click, "KQbackground.dat");
        return f;
    }
    // The ORN sample set chosen, and "Read the files": what the input holds then.
    ClassicRead readOrnSampleSet(bool chooseFormat = true) const {
        return readChosenFiles(chooseOrnSampleSet(chooseFormat));
    }
    // "Read the files" in the classic input: what it holds then.
    ClassicRead readChosenFiles(FEnterData& f) const {
        forms::clearMessages();
        f.CReadFiles_Click();
        ClassicRead r;
        r.messages = messages();
        r.lsuccess = g.lsuccess;
        // The cadmium slot is not read: the batch's cadmium path may stay there.
        for (int s : {1, 2, 3, 5, 6})
            r.paths.push_back(g.C_fn(s).starts_with(dir) ? g.C_fn(s).substr(dir.size()) : g.C_fn(s));
        for (const forms::TextBox* box : fileRowBoxes(f))
            if (box->Visible()) r.rows.push_back(box->Name() + "=" + box->Text());
        for (int s : {1, 2, 3, 5}) {
            for (const Array1<float>* v : {&g.Monit, &g.Trans, &g.Wav, &g.Dist, &g.Thick})
                r.values.push_back((*v)(s));
            for (int k : {0, 20, 40}) r.values.push_back(g.Centre(s + k));
        }
        r.values.push_back(g.Ecell);
        for (const Map2<float>* m : {&g.RefInt, &g.CalInt, &g.BckInt, &g.RefErr, &g.CalErr, &g.BckErr})
            r.maps.insert(r.maps.end(), m->data(), m->data() + m->size());
        for (int32_t i = 1; i <= g.inxny; ++i) {
            r.maps.push_back(g.SampleInt(i));
            r.maps.push_back(g.SampleErr(i));
        }
        EXPECT_EQ(r.maps.size(), 8u * 128 * 128);
        EXPECT_TRUE(f.EnterDataOK.Visible());
        return r;
    }
    // Every file of the two output folders, by its path below the program directory, with its bytes.
    std::map<std::string, std::string> outputs() const {
        std::map<std::string, std::string> files;
        for (const char* folder : {"data_corr_1D", "data_corr_2D"}) {
            if (!fs::is_directory(path(folder))) continue;
            for (const auto& e : fs::directory_iterator(path(folder)))
                files[std::string(folder) + "/" + e.path().filename().string()] = bytesOf(e.path().string());
        }
        return files;
    }
    // "calculate corrected files with:" without a message: the files written are `fresh`, byte for byte.
    void expectCorrectedAsFresh(const std::map<std::string, std::string>& fresh) {
        forms::clearMessages();
        w->CcalcCorr_Click();
        ASSERT_TRUE(messages().empty()) << messages().front();
        const std::map<std::string, std::string> written = outputs();
        ASSERT_EQ(written.size(), fresh.size());
        for (const auto& [file, bytes] : fresh) EXPECT_TRUE(written.at(file) == bytes) << file;
    }
    // The header lines of a corrected 2-D file that name its filter.
    std::string filterLines(const std::string& relative) const {
        const std::string text = read(relative);
        const size_t from = text.find("SectorRadiusStart=");
        return text.substr(from, text.find("Sample=", from) - from);
    }
    // Each text typed in `box` (no Enter) and the correction started: one message, which names the box
    // (`name`), and nothing written or taken: no output file, the copy of the input in tmp and the settings
    // files as they were, no value in force changed. The box shows what it showed before afterwards.
    void expectRefusedAtTheCorrection(forms::TextBox& box, const std::string& name,
                                      const std::vector<std::string>& texts) {
        const std::string sto = "tmp/" + g.histoName.substr(0, g.histoName.size() - 4) + ".sto";
        const std::string stoBefore = read(sto), wavDist = read("datv/MKQWavDist.txt");
        const auto values = [] {
            return std::vector<float>{g.EWav,       g.EDist,    g.Centre(5),   g.Centre(25),
                                      g.Centre(45), g.Step1D,   g.tsmooth,     g.Thick(1),
                                      g.Thick(2),   g.Thick(3), g.transRank(3)};
        };
        const std::vector<float> before = values();
        const std::string shown = box.Text();
        for (const std::string& text : texts) {
            SCOPED_TRACE(name + " \"" + text + "\"");
            forms::clearMessages();
            typeInto(box, text);
            w->CcalcCorr_Click();
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0].rfind(name + ": ", 0), 0u) << messages()[0];
            EXPECT_TRUE(outputs().empty());
            EXPECT_EQ(read(sto), stoBefore);
            EXPECT_EQ(read("datv/MKQWavDist.txt"), wavDist);
            EXPECT_EQ(values(), before);
            EXPECT_EQ(g.MODEPROG, "0");
        }
        box.Text(shown);
    }
    FEnterdata3* w = nullptr;
};

} // namespace samplebatch
