#include "app/treatment_part.h"

#include <array>
#include <string>

#include "app/defaults.h"
#include "fit_setup/fdistrib.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/flinked_form.h"
#include "fit_setup/list_func.h"
#include "formats/read_entry_state.h"
#include "graphics/fmenumap.h"
#include "graphics/fmenuscal.h"
#include "graphics/fmodeldat.h"
#include "graphics/palette_choice.h"
#include "masking/fhole.h"
#include "platform/forms/forms.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

// The values a read leaves in a slot beside its data, each with its text: monitor, transmission,
// wavelength, distance, thickness and beam-catcher radius (the entries from `first` in the array).
struct ReadValue {
    Array1<float> ProgramState::*value;
    Array1<std::string> ProgramState::*text;
    int first;
};
constexpr std::array<ReadValue, 6> kReadValues{{{&ProgramState::Monit, &ProgramState::C_Monit, 1},
                                                {&ProgramState::Trans, &ProgramState::C_Trans, 1},
                                                {&ProgramState::Wav, &ProgramState::C_Wav, 1},
                                                {&ProgramState::Dist, &ProgramState::C_Dist, 1},
                                                {&ProgramState::Thick, &ProgramState::C_Thick, 1},
                                                {&ProgramState::Centre, &ProgramState::C_Centre, 41}}};
constexpr int kSlots = 20;

// Calls f(k, s, value, text) for the read value k of kReadValues at entry s, for every slot.
template <class F> void eachReadValue(F f) {
    for (size_t k = 0; k < kReadValues.size(); ++k) {
        const ReadValue& r = kReadValues[k];
        for (int s = r.first; s < r.first + kSlots; ++s) f(k, s, (g.*r.value)(s), (g.*r.text)(s));
    }
}

// A read value as a fresh start has it: none.
void forget(float& value, std::string& text) {
    value = 0;
    text.clear();
}

// The header texts of every slot and its read values, as a fresh start has them.
void forgetReadsOfTheDataBefore() {
    g.C_Cartit.fill("");
    eachReadValue([](size_t, int, float& value, std::string& text) { forget(value, text); });
}

// Unloads the windows that show a treatment: they open afresh for the next one.
void closeTreatmentWindows() {
    // A model view's palette gives way to the data's, as "back to data" gives it back; nothing is drawn, the
    // workspace closes.
    if (g.imodel != 0 && forms::isLoaded<Form3>() && !g.PalNameData.empty())
        switchPalette(g.PalNameData, false);
    forms::unload<FModelDat>();
    forms::unload<FMenuScal>();
    forms::unload<FMenuMap>();
    forms::unload<FHole>();
    forms::unload<Form3>();
    // The fit window with its model catalogue (built for the fit type of the part before), links and
    // size distributions.
    forms::unload<ListFunc>();
    forms::unload<FlinkedForm>();
    forms::unload<FDistrib>();
    forms::unload<FFit>();
}

void beginTreatment() {
    closeTreatmentWindows();
    freshTreatmentState();
    g.istat = FitFormInit();
    g.idsourceInForce = 0;
}

} // namespace

// The slots' read values and header texts, and what a curve's reader sets of the graph (its limits and filter
// window), as a reading found them.
struct InputReading::Slots {
    std::array<Array1<float>, kReadValues.size()> values;
    std::array<Array1<std::string>, kReadValues.size()> texts;
    Array1<std::string> C_Cartit;
    double xmin, xmax, ymin, ymax;
    Array1<int32_t> IXM, JXM;
    int16_t idsource;

    Slots()
        : C_Cartit(g.C_Cartit), xmin(g.xmin), xmax(g.xmax), ymin(g.ymin), ymax(g.ymax), IXM(g.IXM),
          JXM(g.JXM), idsource(g.idsource) {
        for (size_t k = 0; k < kReadValues.size(); ++k) {
            values[k] = g.*kReadValues[k].value;
            texts[k] = g.*kReadValues[k].text;
        }
    }
    void putBack() const {
        for (size_t k = 0; k < kReadValues.size(); ++k) {
            g.*kReadValues[k].value = values[k];
            g.*kReadValues[k].text = texts[k];
        }
        g.C_Cartit = C_Cartit;
        g.xmin = xmin;
        g.xmax = xmax;
        g.ymin = ymin;
        g.ymax = ymax;
        g.IXM = IXM;
        g.JXM = JXM;
    }
};

InputReading::InputReading() : held_(std::make_unique<Slots>()) {
    if (!beginsPart(g.idsource)) return;
    setAside_ = std::make_unique<Slots>();
    g.xmin = g.xmax = g.ymin = g.ymax = 0;
    g.IXM.fill(0);
    g.JXM.fill(0);
    g.C_Cartit.fill("");
    // Files of another source in place of those the program held: a value of their rows that is still the
    // one the reads of those files left was typed for none of the new files.
    if (held_->idsource == g.idsource) return;
    const Slots& held = *held_;
    eachReadValue([&held](size_t k, int s, float& value, std::string& text) {
        if (value == held.values[k](s) && text == held.texts[k](s)) forget(value, text);
    });
}

InputReading::~InputReading() {
    if (setAside_ && (g.lsuccess == 10 || g.lsuccess == 11)) setAside_->putBack();
    chosen_.done();
}

bool beginsPart(int16_t source) {
    return g.idsourceInForce != 0 && source != g.idsourceInForce;
}

void beginPart() {
    beginTreatment();
    forgetReadsOfTheDataBefore();
}

void beginPartOverFilesRead() {
    // What the reading of the files and their choice set for them is kept, the part begun, and put back.
    ReadEntryState read;
    const chosen_files::HeldInput chosen;
    beginTreatment();
    read.putBack();
    chosen.putBack();
}
