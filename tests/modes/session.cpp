#include "modes/session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "app/form1.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/frun.h"
#include "input_classic/fenterdata.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "platform/forms/controls.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "reduction/fmult.h"
#include "state/program_state.h"
#include "support/batch_sample.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace sessions {

namespace {

constexpr int kEnter = 13;

const struct {
    Mode mode;
    const char* name;
    bool classic, batchWindow;
} kModeTable[] = {
    {Mode::classic, "classic", true, false},
    {Mode::batch, "batch", false, true},
    {Mode::batchAgain, "batchAgain", false, true},
    {Mode::viewer, "viewer", false, true},
    {Mode::serial, "serial", true, false},
    {Mode::replay, "replay", false, false},
    {Mode::demo, "demo", false, false},
    {Mode::fit1d, "fit1d", true, false},
    {Mode::fit2d, "fit2d", true, false},
    {Mode::several, "several", true, false},
    {Mode::hole, "hole", true, false},
    {Mode::next, "next", true, false},
};

const auto& entry(Mode m) {
    for (const auto& e : kModeTable)
        if (e.mode == m) return e;
    throw std::logic_error("a mode without its entry");
}

// A file name's bytes and time, below the directory.
int64_t writtenAt(const fs::path& p) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(fs::last_write_time(p).time_since_epoch())
        .count();
}

void describe(const forms::Control& c, std::vector<std::string>& out);

void describeChildren(const forms::Container& c, std::vector<std::string>& out) {
    for (const forms::Control* child : c.children()) describe(*child, out);
}

void describe(const forms::Control& c, std::vector<std::string>& out) {
    if (!c.Visible()) return;
    std::string name = c.Name();
    if (c.Index() >= 0) name += "(" + std::to_string(c.Index()) + ")";
    std::string shows;
    if (const auto* t = dynamic_cast<const forms::TextBox*>(&c))
        shows = t->Text();
    else if (const auto* l = dynamic_cast<const forms::Label*>(&c))
        shows = l->Caption();
    else if (const auto* b = dynamic_cast<const forms::CommandButton*>(&c))
        shows = b->Caption();
    else if (const auto* k = dynamic_cast<const forms::ComboBox*>(&c))
        shows = k->Text();
    else if (const auto* x = dynamic_cast<const forms::CheckBox*>(&c))
        shows = x->Caption() + " " + std::to_string(x->Value());
    else if (const auto* o = dynamic_cast<const forms::OptionButton*>(&c))
        shows = o->Caption() + (o->Value() ? " on" : " off");
    else if (const auto* f = dynamic_cast<const forms::Frame*>(&c))
        shows = f->Caption();
    else if (const auto* s = dynamic_cast<const forms::ScrollBar*>(&c))
        shows = std::to_string(s->Value());
    else if (auto* p = dynamic_cast<forms::PictureBox*>(const_cast<forms::Control*>(&c))) {
        const QImage& image = p->image();
        shows = "picture " + std::to_string(image.width()) + "x" + std::to_string(image.height()) + " " +
                std::to_string(qHashBits(image.constBits(), static_cast<size_t>(image.sizeInBytes())));
    }
    out.push_back(name + "=" + shows);
    if (const auto* container = dynamic_cast<const forms::Container*>(&c)) describeChildren(*container, out);
}

} // namespace

bool isLog(const std::string& file) {
    return file == "DebugFile.txt" || file == "datv/log.txt" || file == "datv/DebugKhi2.txt";
}

const char* nameOf(Mode m) {
    return entry(m).name;
}
bool clicksClassic(Mode m) {
    return entry(m).classic;
}
bool usesBatchWindow(Mode m) {
    return entry(m).batchWindow;
}

Files filesOf(const std::string& dir, const Files* known) {
    Files files;
    files.takenAt = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        fs::file_time_type::clock::now().time_since_epoch())
                        .count();
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        const std::string relative = fs::relative(e.path(), dir).generic_string();
        const int64_t written = writtenAt(e.path());
        files.written[relative] = written;
        // A file not written since the state known keeps the bytes known. Its time is that of the file
        // system's clock tick: one written within a tenth of a second before the state was taken is read
        // again.
        if (known != nullptr && written < known->takenAt - 100'000'000) {
            const auto at = known->written.find(relative);
            if (at != known->written.end() && at->second == written) {
                files.bytes[relative] = known->bytes.at(relative);
                continue;
            }
        }
        // A log is no result, and the khi2's trace runs to tens of megabytes: its size stands for it.
        files.bytes[relative] = isLog(relative) ? "<log of " + std::to_string(e.file_size()) + " bytes>"
                                                : readTextFile(e.path().string());
    }
    return files;
}

std::vector<std::string> touched(const Files& before, const Files& after) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : after.bytes) {
        const auto was = before.bytes.find(name);
        if (was == before.bytes.end() || was->second != bytes ||
            before.written.at(name) != after.written.at(name))
            names.insert(name);
    }
    for (const auto& [name, bytes] : before.bytes)
        if (!after.bytes.contains(name)) names.insert(name);
    return {names.begin(), names.end()};
}

std::vector<std::string> windowShows(const std::string& form) {
    std::vector<std::string> out;
    for (forms::Form* f : forms::loadedForms())
        if (f->Name() == form) {
            out.push_back("Caption=" + f->Caption());
            describeChildren(*f, out);
        }
    return out;
}

std::vector<std::string> windowsOnShow() {
    std::vector<std::string> names;
    for (forms::Form* f : forms::loadedForms())
        if (f->isLoaded() && f->Visible()) names.push_back(f->Name());
    return names;
}

std::string withoutDir(std::string text, const std::string& dir) {
    for (const std::string& d : {dir, dir.substr(0, dir.size() - 1)})
        for (size_t at = text.find(d); at != std::string::npos; at = text.find(d, at))
            text.replace(at, d.size(), "<dir>");
    return text;
}

std::string Session::history() const {
    return g.histoPath.empty() ? std::string() : readTextFile(g.histoPath);
}

Played Session::play(Mode m) {
    Played p;
    const Files before = filesOf(dir_, &known_);
    const std::string historyBefore = history();
    forms::clearMessages();
    fitEnds.clear();
    playSteps(m);
    p.messages = forms::shownMessages();
    p.fitEnds = fitEnds;
    p.after = known_ = filesOf(dir_, &before);
    p.touched = touched(before, p.after);
    for (const std::string& w : windowsOnShow()) p.windows[w] = windowShows(w);
    const std::string now = history();
    p.history = now.starts_with(historyBefore) ? now.substr(historyBefore.size()) : "<rewritten>\r\n" + now;
    return p;
}

void Session::playSteps(Mode m) {
    switch (m) {
    case Mode::classic:
        walkThrough("classic");
        break;
    case Mode::batch:
        sampleBatch(false);
        break;
    case Mode::batchAgain:
        sampleBatch(true);
        break;
    case Mode::viewer:
        runViewer();
        break;
    case Mode::serial:
        serialRun();
        break;
    case Mode::replay:
        writeTextFile(dir_ + "tmp/user_history.txt", userHistory_);
        replayFile("tmp/user_history.txt");
        break;
    case Mode::demo:
        replayFile("datv/demo1.txt");
        break;
    case Mode::fit1d:
        walkThrough("before_fit1d");
        fit("1_dimension", "37000", "3", "5");
        store("fit1d");
        break;
    case Mode::fit2d:
        classicInput({"sample/KQsphere.dat"});
        ring();
        fit("2_dim._XY", "10000", "3", "3");
        store("fit2d");
        break;
    case Mode::several:
        several();
        break;
    case Mode::hole:
        classicInput({"sample/KQsphere.dat"});
        ring();
        hole();
        store("hole");
        break;
    case Mode::next:
        classicInput({"sample/KQsphere.dat"});
        ring();
        next();
        store("next");
        break;
    }
}

// "classic" on the start panel; the laboratory format chosen when the list shows another; the data files
// the form shows removed; the files chosen role by role in the dialogs; "Read the files" and "OK".
void Session::classicInput(const std::vector<std::string>& dataFiles) {
    forms::form<Form1>().FullSoft0_Click();
    FEnterData& f = forms::form<FEnterData>();
    if (onInputOpen) onInputOpen();
    if (f.Datatype.Text() != "MOKQ_MO20_(ORN)") {
        f.Datatype.Text("MOKQ_MO20_(ORN)");
        f.Datatype_Click();
    }
    for (int i = 0; i < 20 && f.NData[0].Visible() && !f.NData[0].Text().empty(); ++i) {
        f.CDeleteFile_Click();
        f.NData_Click(0);
    }
    std::vector<std::string> paths;
    for (const std::string& file : dataFiles) paths.push_back(dir_ + file);
    forms::queueOpenFile(paths);
    f.CInSample_Click();
    const std::pair<void (FEnterData::*)(), const char*> roles[] = {
        {&FEnterData::CInSubstract_Click, "sample/KQempty_cell.dat"},
        {&FEnterData::CInCalibrate_Click, "sample/KQwater.dat"},
        {&FEnterData::CInBackground_Click, "sample/KQbackground.dat"}};
    for (const auto& [button, file] : roles) {
        forms::queueOpenFile({dir_ + file});
        std::invoke(button, f);
    }
    f.CReadFiles_Click();
    f.EnterDataOK_Click();
}

// "mask/filter" in the workspace, the ring typed in the first row of the filter window, "OK".
void Session::ring() {
    forms::form<Form3>().Bfilter_Click();
    FFilter& filter = forms::form<FFilter>();
    filter.CFilter.Text("sector_Radius");
    filter.CFilter_Click();
    const char* const boxes[] = {"0", "360", "5", "60"};
    for (int i = 0; i < 4; ++i) filter.Tfilter[i].Text(boxes[i]);
    filter.FCOK.Click();
}

// "store group", the suffix typed in its box and Enter.
void Session::store(const std::string& suffix) {
    Form3& w = forms::form<Form3>();
    w.Cxystorg_Click();
    w.TStorgSuffixa.Text(suffix);
    int enter = kEnter;
    w.TStorgSuffixa_KeyPress(enter);
}

void Session::walkThrough(const std::string& suffix) {
    classicInput({"sample/KQsphere.dat"});
    ring();
    store(suffix);
}

// "Full run new" on the start panel: the batch window, opened or, once "classic" was clicked, the one the
// user left open.
void Session::openBatchWindow() {
    forms::form<Form1>().FullSoft_Click();
    if (!forms::isLoaded<FEnterdata3>()) throw std::logic_error("the batch window is not open");
    forms::form<FEnterdata3>().Show();
}

// The sample batch in the batch window. Once "classic" was clicked, "Full run new" no longer opens a new
// batch window: the user goes on in the one left open, and gives it only what it does not show yet (a batch
// done in it is calculated again as it stands).
void Session::sampleBatch(bool again) {
    using namespace batchsample;
    for (int pass = 0; pass < (again ? 2 : 1); ++pass) {
        openBatchWindow();
        FEnterdata3& w = forms::form<FEnterdata3>();
        if (w.Datatype.Text() != "QN-KWE_Berlin") {
            w.Datatype.Text("QN-KWE_Berlin");
            w.Datatype_Click();
        }
        const bool runs = !w.Tfilename1[0].Text().empty();
        const bool transmissions = w.TFilename1T.exists(0) && !w.TFilename1T[0].Text().empty();
        if (!runs) {
            forms::queueOpenFile({dir_ + "sample/batch/series.sca"});
            w.CdialogboxData_Click();
        }
        if (!transmissions) {
            forms::queueOpenFile({dir_ + "sample/batch/series.sct"});
            w.CdialogboxData_Click();
            for (forms::TextBox* b : {&w.TX1, &w.TX2, &w.TY1, &w.TY2}) {
                b->Text(std::to_string(b == &w.TX1 || b == &w.TY1 ? kAreaLow : kAreaHigh));
                b->KeyPress(kEnter);
            }
            w.ComboCalcTrans.ListIndex(2); // "data files"
            w.ComboCalcTrans_Click();
            w.TcalcTrf.Text("1");
            w.TcalcTrt.Text(std::to_string(kSamples));
            w.CcalcTrans_Click();
        }
        if (w.CoutFormat.Text() != "QN-KWE_Berlin") {
            w.CoutFormat.Text("QN-KWE_Berlin");
            w.CoutFormat_Click();
        }
        // The files of a batch before are replaced: the user answers the question "Yes".
        if (fs::exists(dir_ + "data_corr_2D")) forms::queueAnswer(forms::vbYes);
        w.CcalcCorr_Click();
    }
}

// The run viewer on the raw file of rank 1 of the sample batch, in the batch window as "Full run new" gives
// it (the one left open once "classic" was clicked).
void Session::runViewer() {
    openBatchWindow();
    FEnterdata3& w = forms::form<FEnterdata3>();
    if (w.Datatype.Text() != "QN-KWE_Berlin") {
        w.Datatype.Text("QN-KWE_Berlin");
        w.Datatype_Click();
    }
    if (w.Tfilename1[0].Text().empty()) {
        forms::queueOpenFile({dir_ + "sample/batch/series.sca"});
        w.CdialogboxData_Click();
    }
    w.CShowRun_Click();
    Frun& viewer = forms::form<Frun>();
    viewer.CrawFiles_Click();
    viewer.Crun1_Click();
    w.Tfilename1[0].DblClick();
}

// Three data files answered "Serial run": the first treated by hand (the ring, a store), then "serial run"
// in the workspace, its step timer ticking until the run is over.
void Session::serialRun() {
    classicInput({"sample/KQsphere.dat", "sample/KQwater.dat", "sample/KQbackground.dat"});
    forms::form<FMult>().CMult_Click(1);
    ring();
    store("serial");
    Form3& w = forms::form<Form3>();
    w.Cseq_Click();
    for (int ticks = 0; w.TimerSeq.Enabled() && ticks < 400; ++ticks) w.TimerSeq_Timer();
}

void Session::replayFile(const std::string& relative) {
    forms::queueOpenFile({dir_ + relative});
    forms::form<Form1>().ExecOldProcess_Click();
}

// The fit window opened from the workspace; a model it shows taken away ("delete all"); the fit type, the
// background 7 and a sphere typed as the user types them; the cycles; RUN FIT.
void Session::fit(const std::string& fitType, const std::string& intensity, const std::string& width,
                  const std::string& cycles) {
    forms::form<Form3>().Cfit_Click();
    FFit& fit = forms::form<FFit>();
    if (fit.TParValue[0].Visible()) {
        fit.ComboFitType.Text("delete all");
        fit.ComboFitType_Click();
    }
    fit.ComboFitType.Text(fitType);
    fit.ComboFitType_Click();
    fit.Cbackground_Click();
    typeValue(0, "7");
    if (!chooseFunction("sphere")) throw std::logic_error("the catalogue offers no sphere");
    typeValue(1, intensity);
    typeValue(2, width);
    fit.ComboCyclesNb.Text(cycles);
    fit.ComboCyclesNb_Click();
    const size_t before = forms::shownMessages().size();
    fit.FitOK_Click();
    const std::vector<std::string>& shown = forms::shownMessages();
    fitEnds.insert(fitEnds.end(), shown.begin() + static_cast<long>(before), shown.end());
}

// Two data files, the sphere and the water, answered "side by side"; the ring, a store.
void Session::several() {
    classicInput({"sample/KQsphere.dat", "sample/KQwater.dat"});
    forms::form<FMult>().CMult_Click(2);
    ring();
    store("several");
}

// "hole", a rectangle typed corner by corner.
void Session::hole() {
    forms::form<Form3>().CHole_Click();
    FHole& h = forms::form<FHole>();
    h.CRemPixC.Click();
    h.ComboRemPix.Text("rectangle");
    h.ComboRemPix.Click();
    const std::pair<const char*, const char*> corners[] = {{"40", "20"}, {"80", "50"}};
    for (int p = 0; p < 2; ++p) {
        h.xBox(p + 1).Text(corners[p].first);
        h.yBox(p + 1).Text(corners[p].second);
        h.CRemPixOK.Click();
    }
}

void Session::next() {
    forms::form<Form3>().Cnext_Click();
}

} // namespace sessions
