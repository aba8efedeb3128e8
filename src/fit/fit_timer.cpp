// The fit's progress label on the workspace window, apart from the engine so that the engine needs no
// window header.
#include "fit/driver.h"
#include "graphics/graph_renderer.h"
#include "masking/curves.h"
#include "platform/forms/forms.h"
#include "state/program_state.h"
#include "workspace/form3.h"

int16_t showFitTimer() {
    fitProgress();
    // The label is the workspace window's, which is loaded while a fit runs from the program; a fit without
    // it (a benchmark, a headless check) must not load the window for a label.
    if (!forms::isLoaded<Form3>()) return 0;
    forms::Label& label = forms::form<Form3>().LFitTimer;
    label.Visible(false);
    label.setGeometryTwips(label.leftTwips(), label.topTwips(), 7000, label.heightTwips());
    label.Caption(fitTimerCaption());
    label.Visible(true);
    return 0;
}

int16_t fitCycleRedraw() {
    // A replayed fit that the user ended gets the end command where the user's fit got it.
    if (g.lcendfit > 0 && g.lc >= g.lcendfit) g.iendstop = 1;
    if (!forms::isLoaded<Form3>()) return 0;
    g.istat = pgrg();
    g.lstat = DRAWGRAPH();
    return 0;
}
