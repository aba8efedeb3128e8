// The workspace window's fit command: "Fit" opens the fit form with the last fit context, "Run" runs
// RUN FIT from the workspace.
#include <string>

#include "app/logs.h"
#include "fit/driver.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/list_func.h"
#include "graphics/graph_renderer.h"
#include "masking/curves.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/forms/pause.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

// The symmetry choices that make sense for the data: mirror axes on a map, the sector's 180° fold on a
// curve cut by the angle sector.
void symmetryChoices() {
    forms::ComboBox& list = forms::form<FFit>().ComboSymmetry;
    if (g.sFitType != "1_dimension" && g.idimfunc != 1) {
        setListEntry(list, 0, "none");
        setListEntry(list, 1, "versus_X_axis");
        setListEntry(list, 2, "versus_Y_axis");
        setListEntry(list, 3, "versus_Centre");
        return;
    }
    setListEntry(list, 0, " none");
    if (g.imask > 0) setListEntry(list, 1, "none");
    if (g.imask == 4) {
        setListEntry(list, 0, "none");
        setListEntry(list, 1, "add_180°");
        setListEntry(list, 2, " ");
        setListEntry(list, 3, " ");
    }
}

const char* const kHelp[] = {
    "First you will check the context window on the top left",
    "The 2 main items are:",
    " - the fit type: 1D, 2D cartesian coordinates, polar coordinates",
    " - the cycles number. Usually  5  is good for the easiest cases",
    "Then you click on background and input some value ",
    "Follow by clicking on function to select one or several model functions ",
    "being careful to choose between centred/not centred ",
    "By default all parameters will be fitted ",
    "However when there are many parameters it is wise to set the best evaluated (centre)",
    "It is also possible to link some parameters to others ",
    "Finally it is wise to check the model clicking on TestFit, before RunFit",
    "For most model one may include a dispersion over the widths, ",
    "the dispersion may be different for each function",
    "If you put 0 cycle and click on Run Fit, the khi2 will be calculated, without fitting",
};

} // namespace

void Form3::Cfit_Click() {
    // While a fit runs the button reads "end fit": the fit ends once its cycle in course is done.
    if (g.ifitrun == 1) {
        g.iendstop = 1;
        g.istat = writeLog("Cfit: end command during the fit, cycle " + std::to_string(g.lc));
        return;
    }
    if (g.sFitType == "1_dimension") g.idimfunc = 1;
    symmetryChoices();
    if (g.sFitOn != "yes" && g.sFitOn != "no")
        forms::MsgBox("sFiton is neither  yes  nor  no !    sFitOn=" + g.sFitOn);
    g.istat = writeLog("SfitOn=" + g.sFitOn);
    // A finished fit leaves the switch on: the graph is drawn once more without the running fit.
    if (g.sFitOn == "yes") {
        g.sFitOn = "no";
        g.istat = pgrg();
        g.lstat = DRAWGRAPH();
    }
    if (g.sFitOn != "no") return;
    g.istat = CFit_f();
    forms::form<FFit>().Show();
    if (g.iHelpBeg == 1) {
        std::string text;
        for (const char* line : kHelp) text += std::string(line) + "\n\r";
        forms::MsgBox(text);
    }
}

void Form3::CFit2_Click() {
    g.istat = forms::form<FFit>().FitOK0_f();
}

void Form3::TimerFit_Timer() {
    g.istat = showFitTimer();
    forms::pause(100);
}

void Form3::LRFuncname_Click(int index) {
    if (!LRFuncname.exists(index)) return;
    // The catalogue entry of the model shown; the label's own place when the name is not listed.
    g.istat = forms::form<ListFunc>().showModel(LRFuncname[index].Caption(), static_cast<int16_t>(index + 1));
}
