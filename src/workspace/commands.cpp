// The file table's centre and ratio boxes, the quit buttons and Escape.

#include <cmath>
#include <optional>
#include <string>

#include "app/form1.h"
#include "app/history.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/quit.h"
#include "fit_setup/fit_form.h"
#include "graphics/map_renderer.h"
#include "input_classic/fenterdata.h"
#include "masking/curves.h"
#include "masking/ffilter.h"
#include "masking/removed_pixels.h"
#include "platform/forms/message_box.h"
#include "platform/forms/pause.h"
#include "platform/numtext.h"
#include "reduction/beam_catcher.h"
#include "reduction/fmult.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr int kEnter = 13;
constexpr int kEscape = 27;

// The number typed in a box; a text that is not one is refused with a message and the box shows
// `old` again, so the treatment never runs on half a value.
std::optional<float> typedValue(forms::TextBox& box, const std::string& old) {
    const std::optional<double> v = typedNumber(box.Text());
    if (!v) {
        box.Text(old);
        return std::nullopt;
    }
    return static_cast<float>(*v);
}

// A new beam centre of data file k + 1 (X at its element, Y 20 further): the holes are undone, the
// beam catcher masked around the new centre and the filter applied again, which redraws map and graph.
void newCentre(forms::TextBox& box, int index, int offset) {
    const int e = g.Nbc + index + 1 + offset;
    const std::optional<float> v = typedValue(box, g.C_Centre(e));
    if (!v) return;
    g.C_Centre(e) = box.Text();
    g.Centre(e) = *v;
    g.istat = resetRemovedPixels();
    PrepCorrBeamCatcher();
    g.istat = forms::form<FFilter>().FCOK_f();
}

} // namespace

void Form3::TWC1_12_KeyPress(int index, int& key) {
    if (key == kEnter) newCentre(TWC1_12[index], index, 0);
}

void Form3::TWC1_13_KeyPress(int index, int& key) {
    if (key == kEnter) newCentre(TWC1_13[index], index, 20);
}

// A new forced ratio of data file k + 1: the input is validated again and the whole chain re-run. The
// maps and the khi2 divide by the ratio: one they cannot divide by is refused. A fit set up takes the
// new ratio; without one, nothing is fitted and no empty fit block is recorded. The several-files
// question the validation asks again has its answer, the forced ratios the box belongs to: taken once the
// fit set-up has read the form (the curves drawn again give the set-up's values back to the form), it
// corrects the maps with the new ratio, regroups the curves and records the ratio for a replay.
void Form3::TWC1_14_KeyPress(int index, int& key) {
    if (key != kEnter) return;
    forms::TextBox& box = TWC1_14[index];
    const std::string old = plainText(g.angsolr(index + 1));
    const std::optional<float> v = typedValue(box, old);
    if (!v) return;
    if (!history::takesForcedRatio(*v)) {
        forms::MsgBox("The forced ratio of data file " + plainText(index + 1) + " must be " +
                      history::forcedRatioRange() + ":  " + box.Text());
        box.Text(old);
        return;
    }
    g.angsolr(index + 1) = *v;
    g.istat = forms::form<FEnterData>().EnterDataOK_f();
    g.istat = DRAWMAP();
    if (g.MP > 0) g.istat = forms::form<FFit>().FitOK_f();
    if (g.imult == 5) forms::form<FMult>().CMult_Click(5);
    g.istat = pgrg();
    g.istat = static_cast<int16_t>(drawSelectionGraph());
}

void Form3::CmdQuit_Click() {
    // During a fit QUIT ends the fit as "end fit" does; the program ends once the fit is over.
    if (g.ifitrun == 1) {
        g.iendstop = 1;
        g.iquitfit = 1;
        return;
    }
    g.istat = quitprog();
    forms::unload<Form3>();
}

// The farewell: the start panel clears away while the closing picture sinks, then the program ends.
void Form3::CmdQuit_end_Click() {
    Form1& panel = forms::form<Form1>();
    panel.Show();
    panel.Imagend.Picture(g.CurrentDir + "dat_func/The_end.jpg");
    panel.Imagend.Left(std::floor(panel.Width() / 2.5));
    panel.Imagend.Top(panel.Height() / 2);
    panel.Imagend.Visible(true);
    for (int step = 1; step <= 300; ++step) {
        panel.Imagend.Top(panel.Imagend.Top() + 1);
        forms::pause(2);
        switch (step) {
        case 30:
            for (forms::CommandButton* b : {&panel.Fullsoft_void, &panel.FullSoft, &panel.FullSoft0})
                b->Visible(false);
            break;
        case 90:
            panel.CfullRun_b.Visible(false);
            break;
        case 120:
            panel.ExecOldProcess.Visible(false);
            break;
        case 150:
            panel.Image0.Visible(false);
            panel.Label1.Visible(false);
            break;
        case 180:
            panel.Label2.Visible(false);
            break;
        case 210:
            panel.LVersion.Visible(false);
            break;
        default:
            break;
        }
    }
    g.istat = quitprog();
    forms::unload<Form3>();
}

// Escape anywhere in the window quits at once, without the farewell.
void Form3::Form_KeyPress(int& key) {
    if (key == kEscape) g.istat = quitprog();
}
