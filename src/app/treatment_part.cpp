#include "app/treatment_part.h"

#include "app/defaults.h"
#include "fit_setup/fdistrib.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/flinked_form.h"
#include "fit_setup/list_func.h"
#include "graphics/fmenumap.h"
#include "graphics/fmenuscal.h"
#include "graphics/fmodeldat.h"
#include "graphics/palette_choice.h"
#include "masking/fhole.h"
#include "platform/forms/forms.h"
#include "state/program_state.h"
#include "workspace/form3.h"

bool beginsPart(int16_t source) {
    return g.idsourceInForce != 0 && source != g.idsourceInForce;
}

void beginPart() {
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
    freshTreatmentState();
    g.imask = 0; // the filter type of the data before, as a source chosen in the input form leaves it
    g.istat = FitFormInit();
    g.idsourceInForce = 0;
}

void beforeReadingOfInput() {
    if (beginsPart(g.idsource)) g.xmin = g.xmax = g.ymin = g.ymax = 0;
}

void beginPartOverFilesRead() {
    const double xmin = g.xmin, xmax = g.xmax, ymin = g.ymin, ymax = g.ymax;
    const int16_t imult = g.imult, nseqrank = g.nseqrank;
    beginPart();
    g.xmin = xmin;
    g.xmax = xmax;
    g.ymin = ymin;
    g.ymax = ymax;
    g.imult = imult;
    g.nseqrank = nseqrank;
}
