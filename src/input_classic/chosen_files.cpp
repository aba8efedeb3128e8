#include "input_classic/chosen_files.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logs.h"
#include "app/program_reset.h"
#include "input_classic/fenterdata.h"
#include "input_classic/file_choice.h"
#include "input_classic/layout.h"
#include "state/program_state.h"

namespace {

// The input as the form edits it: the files of every role and their count, the per-file values, the
// context the rows set, and what the file choice sets beside them (the serial run that more than 16 files
// make, the forced ratios read with the data files). Each field is named once, beside the program's.
struct InputFiles {
    Array1<std::string> C_fn, C_Monit, C_Trans, C_Wav, C_Dist, C_Thick, C_Centre, nc;
    Array1<float> Monit, Trans, Wav, Dist, Thick, Centre, angsolr;
    Array1<FormatsState::SlotRead> slotRead; // what the values are as they stood apart from the files read
    FormatsState::CellRead cellRead;
    float Ecell = 0, EWav = 0, EDist = 0, ECentreX = 0, ECentreY = 0, EradBC = 0;
    int16_t NbSamples = 0, iRefFile = 0, iCalFile = 0, iBckFile = 0, iDataFile = 0;
    int16_t wavflag = 0, distflag = 0, cxflag = 0, cyflag = 0, radBCflag = 0, centreOff = 0;
    int16_t imult = 0, nseqrank = 0;
    int32_t ndlu = 0;
    std::string sRefFile, sCalFile, sBckFile;
    // The data source the files are read with, and the dimension of its data.
    std::string LComboSource;
    int16_t idsource = 0, idimformat = 0;
};

// Calls `visit` with each field of InputFiles and the program's variable it holds.
template <class Visit> void eachField(Visit&& visit) {
    visit(&InputFiles::C_fn, &ProgramState::C_fn);
    visit(&InputFiles::C_Monit, &ProgramState::C_Monit);
    visit(&InputFiles::C_Trans, &ProgramState::C_Trans);
    visit(&InputFiles::C_Wav, &ProgramState::C_Wav);
    visit(&InputFiles::C_Dist, &ProgramState::C_Dist);
    visit(&InputFiles::C_Thick, &ProgramState::C_Thick);
    visit(&InputFiles::C_Centre, &ProgramState::C_Centre);
    visit(&InputFiles::nc, &ProgramState::nc);
    visit(&InputFiles::Monit, &ProgramState::Monit);
    visit(&InputFiles::Trans, &ProgramState::Trans);
    visit(&InputFiles::Wav, &ProgramState::Wav);
    visit(&InputFiles::Dist, &ProgramState::Dist);
    visit(&InputFiles::Thick, &ProgramState::Thick);
    visit(&InputFiles::Centre, &ProgramState::Centre);
    visit(&InputFiles::angsolr, &ProgramState::angsolr);
    visit(&InputFiles::slotRead, &ProgramState::slotRead);
    visit(&InputFiles::cellRead, &ProgramState::cellRead);
    visit(&InputFiles::Ecell, &ProgramState::Ecell);
    visit(&InputFiles::EWav, &ProgramState::EWav);
    visit(&InputFiles::EDist, &ProgramState::EDist);
    visit(&InputFiles::ECentreX, &ProgramState::ECentreX);
    visit(&InputFiles::ECentreY, &ProgramState::ECentreY);
    visit(&InputFiles::EradBC, &ProgramState::EradBC);
    visit(&InputFiles::NbSamples, &ProgramState::NbSamples);
    visit(&InputFiles::iRefFile, &ProgramState::iRefFile);
    visit(&InputFiles::iCalFile, &ProgramState::iCalFile);
    visit(&InputFiles::iBckFile, &ProgramState::iBckFile);
    visit(&InputFiles::iDataFile, &ProgramState::iDataFile);
    visit(&InputFiles::wavflag, &ProgramState::wavflag);
    visit(&InputFiles::distflag, &ProgramState::distflag);
    visit(&InputFiles::cxflag, &ProgramState::cxflag);
    visit(&InputFiles::cyflag, &ProgramState::cyflag);
    visit(&InputFiles::radBCflag, &ProgramState::radBCflag);
    visit(&InputFiles::centreOff, &ProgramState::centreOff);
    visit(&InputFiles::imult, &ProgramState::imult);
    visit(&InputFiles::nseqrank, &ProgramState::nseqrank);
    visit(&InputFiles::ndlu, &ProgramState::ndlu);
    visit(&InputFiles::sRefFile, &ProgramState::sRefFile);
    visit(&InputFiles::sCalFile, &ProgramState::sCalFile);
    visit(&InputFiles::sBckFile, &ProgramState::sBckFile);
    visit(&InputFiles::LComboSource, &ProgramState::LComboSource);
    visit(&InputFiles::idsource, &ProgramState::idsource);
    visit(&InputFiles::idimformat, &ProgramState::idimformat);
}

InputFiles ofProgram() {
    InputFiles files;
    eachField([&](auto mine, auto program) { files.*mine = g.*program; });
    return files;
}

void intoProgram(const InputFiles& files) {
    eachField([&](auto mine, auto program) { g.*program = files.*mine; });
}

// The same files in the same roles, the same number of data files, read with the same source once data are
// in force (before, a source chosen is in force at once, as a typed value).
bool sameInput(const InputFiles& a, const InputFiles& b) {
    const bool sameSource =
        g.idsourceInForce == 0 || (a.LComboSource == b.LComboSource && a.idsource == b.idsource);
    return sameSource && a.C_fn == b.C_fn && a.nc == b.nc && a.NbSamples == b.NbSamples && a.ndlu == b.ndlu &&
           a.iRefFile == b.iRefFile && a.iCalFile == b.iCalFile && a.iBckFile == b.iBckFile &&
           a.iDataFile == b.iDataFile;
}

// A value the choice holds as it took it from the input in force (`base`) follows the input in force; one
// the choice changed (a file chosen, a row moved up, a value typed) stays.
template <class T> void follow(T& chosen, T& base, const T& inForce) {
    if (chosen == base) chosen = base = inForce;
}
template <class T> void follow(Array1<T>& chosen, Array1<T>& base, const Array1<T>& inForce) {
    if (chosen.lbound() != base.lbound() || chosen.size() != base.size() || inForce.size() != base.size())
        return;
    for (long i = base.lbound(); i <= base.ubound(); ++i) follow(chosen(i), base(i), inForce(i));
}

void follow(InputFiles& chosen, InputFiles& base, const InputFiles& inForce) {
    eachField([&](auto mine, auto) { follow(chosen.*mine, base.*mine, inForce.*mine); });
}

// The texts of the form's file rows.
std::vector<std::string> rowTexts(FEnterData& f) {
    std::vector<std::string> texts;
    for (const forms::TextBox* box : fileRowBoxes(f)) texts.push_back(box->Text());
    return texts;
}

// Which of the form's file-row boxes are shown.
std::vector<bool> rowsShown(FEnterData& f) {
    std::vector<bool> shown;
    for (const forms::TextBox* box : fileRowBoxes(f)) shown.push_back(box->Visible());
    return shown;
}

void showRows(FEnterData& f, const std::vector<bool>& shown) {
    const std::vector<forms::TextBox*> boxes = fileRowBoxes(f);
    if (shown.size() != boxes.size()) return;
    for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->Visible(shown[i]);
}

void showRowTexts(FEnterData& f, const std::vector<std::string>& texts) {
    const std::vector<forms::TextBox*> boxes = fileRowBoxes(f);
    if (texts.size() != boxes.size()) return;
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]->Text() != texts[i]) boxes[i]->Text(texts[i]);
}

// The form and what it holds of a choice not read.
struct State {
    std::optional<InputFiles> chosen;
    // The input in force as the choice took it, and the file rows as the form showed it then: what the
    // choice holds unchanged from them follows the input in force.
    InputFiles base;
    std::vector<std::string> baseTexts;
    // The file rows as the form shows the input in force: a step outside the form shows them while it
    // works.
    std::vector<std::string> inForceTexts;
    // OK and "+" confirm what was read: a choice not read offers neither; they come back as they were
    // when the choice is undone.
    bool okShown = false, plusShown = false;
    int editing = 0, inForce = 0;
    // While an edit runs the program holds the input the form shows; the input in force waits here.
    std::optional<InputFiles> inForceInEdit;
    bool readInEdit = false;
    // The form that holds the choice: another one (loaded afresh) holds none.
    const FEnterData* form = nullptr;
};
State state;

FEnterData* loadedForm() {
    return forms::isLoaded<FEnterData>() ? &forms::form<FEnterData>() : nullptr;
}

void dropChoice() {
    state.chosen.reset();
    state.inForceTexts.clear();
    state.baseTexts.clear();
    state.form = nullptr;
}

// OK and "+" confirm what was read: a choice not read offers neither, and the buttons that read it in
// their place (after a replay the form shows no reading button of its own).
void offerReading(FEnterData& f) {
    f.EnterDataOK.Visible(false);
    f.EnterdataOKP.Visible(false);
    for (forms::CommandButton* b : {&f.CReadFiles, &f.CreadFilesOK, &f.CreadFilesOKDraw}) b->Visible(true);
}

// The count of data files the next choice appends to: the input in force's.
void countInForce() {
    writeSampleCount(g.iDataFile == 1 && !g.C_fn(g.Nbc + 1).empty() ? g.NbSamples + 1 : 0);
}

void log(const std::string& text) {
    logLine(text);
}

} // namespace

namespace chosen_files {

Edit::Edit() {
    if (state.editing++ > 0 || state.inForce > 0) return;
    FEnterData* f = loadedForm();
    if (f == nullptr) return;
    state.readInEdit = false;
    state.inForceInEdit = ofProgram();
    if (holdsChoice()) {
        intoProgram(*state.chosen);
        return;
    }
    // A choice may begin: what the form shows now is the input in force.
    state.base = *state.inForceInEdit;
    state.inForceTexts = state.baseTexts = rowTexts(*f);
    state.okShown = f->EnterDataOK.Visible();
    state.plusShown = f->EnterdataOKP.Visible();
    state.form = f;
}

Edit::~Edit() {
    if (--state.editing > 0 || !state.inForceInEdit) return;
    const InputFiles inForce = std::move(*state.inForceInEdit);
    state.inForceInEdit.reset();
    FEnterData* f = loadedForm();
    if (f != state.form) {
        dropChoice();
        return;
    }
    if (state.readInEdit || sameInput(ofProgram(), inForce)) {
        // Nothing chosen that is not in force (a value typed, a choice undone), or read already.
        if (!state.readInEdit) {
            f->EnterDataOK.Visible(state.okShown);
            f->EnterdataOKP.Visible(state.plusShown);
        }
        dropChoice();
        return;
    }
    state.chosen = ofProgram();
    intoProgram(inForce);
    offerReading(*f);
    log("Files chosen, not read yet: the input in force stays " + g.C_fn(g.Nbc + 1));
}

struct Reading::Kept {
    InputFiles inForce;
};

Reading::Reading() {
    if (state.editing > 0 || state.inForce > 0 || !holdsChoice()) return;
    kept_ = std::make_unique<Kept>(Kept{ofProgram()});
    intoProgram(*state.chosen);
    state.chosen.reset();
}

Reading::~Reading() {
    done();
}

void Reading::done() {
    if (!kept_) return;
    if (g.lsuccess == 10 || g.lsuccess == 11) {
        // The reading put the choice back as it found it.
        state.chosen = ofProgram();
        intoProgram(kept_->inForce);
    } else {
        dropChoice();
    }
    kept_.reset();
}

struct InForce::Kept {
    FEnterData* form = nullptr;
    std::vector<std::string> choiceTexts;
    // The rows the choice shows: the input in force may show fewer (one file of a serial run).
    std::vector<bool> choiceRows;
};

InForce::InForce() {
    ++state.inForce;
    FEnterData* f = loadedForm();
    if (state.inForce > 1 || state.editing > 0 || f == nullptr || !holdsChoice()) return;
    kept_ = std::make_unique<Kept>(Kept{f, rowTexts(*f), rowsShown(*f)});
    showRowTexts(*f, state.inForceTexts);
}

InForce::~InForce() {
    --state.inForce;
    if (!kept_) return;
    FEnterData* f = loadedForm();
    // The form loaded afresh meanwhile holds no choice.
    if (f != kept_->form || !state.chosen) return;
    const std::vector<std::string> after = rowTexts(*f);
    follow(*state.chosen, state.base, ofProgram());
    std::vector<std::string>& shown = kept_->choiceTexts;
    if (shown.size() == after.size() && state.baseTexts.size() == after.size())
        for (size_t i = 0; i < after.size(); ++i) follow(shown[i], state.baseTexts[i], after[i]);
    state.inForceTexts = after;
    showRowTexts(*f, shown);
    showRows(*f, kept_->choiceRows);
    // A reading of the input in force offers to confirm it; the choice is not read.
    offerReading(*f);
}

struct HeldInput::Kept {
    InputFiles files;
};

HeldInput::HeldInput() : kept_(std::make_unique<Kept>(Kept{ofProgram()})) {}

HeldInput::~HeldInput() = default;

void HeldInput::putBack() const {
    intoProgram(kept_->files);
}

void HeldInput::forgetValuesAsHeld(std::span<const ReadValue> kinds) const {
    // The held values, read through the one accessor of the slot values.
    const InputFiles now = ofProgram();
    intoProgram(kept_->files);
    std::vector<std::pair<float, std::string>> held;
    for (int16_t s = 1; s <= 20; ++s)
        for (ReadValue k : kinds) held.emplace_back(readValue(s, k), readValueText(s, k));
    intoProgram(now);
    auto h = held.begin();
    for (int16_t s = 1; s <= 20; ++s)
        for (ReadValue k : kinds) {
            const auto& [value, text] = *h++;
            if (readValue(s, k) == value && readValueText(s, k) == text) {
                readValue(s, k) = 0;
                readValueText(s, k).clear();
            }
        }
}

void readInEdit() {
    if (state.editing > 0) state.readInEdit = true;
}

bool holdsChoice() {
    if (state.chosen && loadedForm() != state.form) dropChoice();
    return state.chosen.has_value();
}

void countInputInForce() {
    if (!holdsChoice()) countInForce();
}

void forget() {
    if (!state.chosen || state.editing > 0) return;
    dropChoice();
    countInForce();
}

void resetState() {
    state = State{};
}

bool stateKept() {
    return state.chosen.has_value() || state.form != nullptr || state.editing != 0 || state.inForce != 0 ||
           state.inForceInEdit.has_value();
}

} // namespace chosen_files
