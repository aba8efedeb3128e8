#include "app/treatment_part.h"

#include <string>

#include "app/defaults.h"
#include "fit_setup/fdistrib.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/flinked_form.h"
#include "fit_setup/list_func.h"
#include "formats/read_entry.h"
#include "formats/read_entry_state.h"
#include "graphics/fmenumap.h"
#include "graphics/fmenuscal.h"
#include "graphics/fmodeldat.h"
#include "graphics/palette_choice.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "platform/forms/forms.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

// The values a read leaves in a slot beside its data that a new part does not keep: all but the beam centres,
// which the input gives every slot from its context as a fresh start does.
constexpr ReadValue kPartValues[] = {ReadValue::Monitor,  ReadValue::Transmission, ReadValue::Wavelength,
                                     ReadValue::Distance, ReadValue::Thickness,    ReadValue::Radius};

// The header texts of every slot and its read values, as a fresh start has them.
void forgetReadsOfTheDataBefore() {
    g.C_Cartit.fill("");
    for (int16_t s = 1; s <= 20; ++s)
        for (ReadValue k : kPartValues) {
            readValue(s, k) = 0;
            readValueText(s, k).clear();
        }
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

} // namespace

void beginFreshTreatment() {
    const bool afterDemonstration = g.idsourceInForce == kDemonstrationData;
    closeTreatmentWindows();
    freshTreatmentState();
    g.istat = FitFormInit();
    g.idsourceInForce = 0;
    // A demonstration's filter stays in its window, not in the window's file, which keeps the user's: the
    // window shows that one, as it does in a fresh program.
    if (afterDemonstration && forms::isLoaded<FFilter>()) forms::form<FFilter>().showStoredDefinition();
}

InputReading::InputReading() {
    if (!beginsPart(g.idsource)) return;
    // What a read sets, the graph limits and filter window a curve's reader sets among it, as the reading
    // found it.
    setAside_ = std::make_unique<ReadEntryState>();
    g.xmin = g.xmax = g.ymin = g.ymax = 0;
    g.IXM.fill(0);
    g.JXM.fill(0);
    g.C_Cartit.fill("");
    // Files of another source in place of those the program held: a value of their rows that is still the
    // one the reads of those files left was typed for none of the new files.
    held_.forgetValuesAsHeld(kPartValues);
}

InputReading::~InputReading() {
    if (setAside_ && (g.lsuccess == 10 || g.lsuccess == 11)) {
        const int32_t result = g.lsuccess;
        setAside_->putBack();
        g.lsuccess = result;
    }
    chosen_.done();
}

bool beginsPart(int16_t source) {
    return g.idsourceInForce != 0 && source != g.idsourceInForce;
}

bool demonstrationInForce() {
    return g.iDemo == 1 || g.idsourceInForce == kDemonstrationData;
}

void beginPart() {
    beginFreshTreatment();
    forgetReadsOfTheDataBefore();
}

void beginPartOverFilesRead() {
    // What the reading of the files and their choice set for them is kept, the part begun, and put back.
    ReadEntryState read;
    const chosen_files::HeldInput chosen;
    beginFreshTreatment();
    read.putBack();
    chosen.putBack();
}
