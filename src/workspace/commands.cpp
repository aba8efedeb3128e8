// The file table's centre and ratio boxes, the quit buttons and Escape.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "app/form1.h"
#include "app/history.h"
#include "app/input_in_force.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/quit.h"
#include "app/value_ranges.h"
#include "fit_setup/fit_form.h"
#include "formats/read_entry.h"
#include "graphics/graph_renderer.h"
#include "graphics/map_renderer.h"
#include "input_classic/chosen_files.h"
#include "input_classic/fenterdata.h"
#include "input_classic/layout.h"
#include "masking/curves.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "platform/forms/message_box.h"
#include "platform/forms/pause.h"
#include "platform/numtext.h"
#include "reduction/beam_catcher.h"
#include "reduction/fmult.h"
#include "reduction/maps_as_read.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr int kEnter = 13;
constexpr int kEscape = 27;

// The number typed in a box; a text that is not one is refused with a message and the box shows
// `old` again, so the treatment never runs on half a value.
std::optional<float> typedValue(forms::TextBox& box, const std::string& old,
                                std::optional<ContextValue> kind = std::nullopt) {
    const std::optional<double> v =
        kind ? shownIfRefused(checkContextValue(*kind, box.Text())) : typedNumber(box.Text());
    if (!v) {
        box.Text(old);
        return std::nullopt;
    }
    return static_cast<float>(*v);
}

// A value of data file k + 1 that the data input cannot record (`why`) is not taken: a replay could not
// give it back. The box shows `old` again.
void refuseUnrecorded(forms::TextBox& box, const std::string& old, const std::string& what, int index,
                      const std::string& why) {
    forms::MsgBox("The " + what + " of data file " + plainText(index + 1) +
                  " is not taken: the data input, which records it for a replay, " + why);
    box.Text(old);
}

// The data input's row of data file k + 1, the row its validation reads the file's centre from; none
// when the input is closed or no longer shows that file in a row it validates.
FEnterData* inputRowOf(int index) {
    if (!forms::isLoaded<FEnterData>() || index >= std::min<int32_t>(g.ndlu, 16)) return nullptr;
    FEnterData& input = forms::form<FEnterData>();
    const int s = g.Nbc + index + 1;
    if (g.C_fn(s).empty() || input.NData[index].Text() != shortName(g.C_fn(s))) return nullptr;
    return &input;
}

// The data files as the input's rows hold them, for their validation: files added into one are the files
// entered again, and so are those of a serial run chosen over 16 files or fewer (more are recorded as its
// first file alone). The several-files answer takes them as the choice took them.
void takeEnteredFiles() {
    if (const std::optional<MapsAsRead::Added>& added = g.mapsAsRead.added) {
        g.ndlu = added->ndlu;
        g.NbSamples = added->NbSamples;
    } else if (g.imult == 1 && g.NbSamples < 16) {
        g.ndlu = g.NbSamples + 1;
    }
}

// A new beam centre of data file k + 1 (X at its element, Y 20 further). The data input's row of the
// file takes it and the input is validated again, which records it and corrects the maps from the files
// as read around it; the several-files question that validation asks again has its answer, the choice in
// force. Then the holes are undone (the restore recorded), the beam catcher masked around the new centre
// and the filter applied again as its record replays: a replay of the records gives the same maps, hole
// series and curves. The batch input records no files for a replay to read again: its centre is only
// taken. Without the classic input's row of the file the centre is refused: a replay could not give it
// back.
void newCentre(forms::TextBox& box, int index, int offset) {
    // The input validated again is the one in force, not files chosen in the input form and not read.
    const chosen_files::InForce inForce;
    const int e = g.Nbc + index + 1 + offset;
    // The input that waits for its OK or for the several-files answer stays the one read.
    if (stopForUncorrectedData()) {
        box.Text(g.C_Centre(e));
        return;
    }
    const std::string old = g.C_Centre(e);
    const float oldValue = g.Centre(e);
    const ContextValue kind = offset == 0 ? ContextValue::CentreX : ContextValue::CentreY;
    const std::optional<float> v = typedValue(box, old, kind);
    if (!v) return;
    const bool batch = batchInputInForce();
    FEnterData* input = batch ? nullptr : inputRowOf(index);
    if (!batch && input == nullptr) {
        refuseUnrecorded(box, old, "centre", index, "is closed or no longer shows that file");
        return;
    }
    g.C_Centre(e) = box.Text();
    g.Centre(e) = *v;
    if (input != nullptr) {
        forms::TextBox& row = (offset == 0 ? input->CentrXData : input->CentrYData)[index];
        const std::string rowText = row.Text();
        const int32_t files = g.ndlu;
        const int16_t samples = g.NbSamples;
        row.Text(box.Text());
        takeEnteredFiles();
        // An input refused said why; nothing of the new centre stays.
        if (input->EnterDataOK_f(false) != 0) {
            row.Text(rowText);
            g.C_Centre(e) = old;
            g.Centre(e) = oldValue;
            g.ndlu = files;
            g.NbSamples = samples;
            box.Text(old);
            return;
        }
        if (g.ndlu > 1 && g.imult > 0) forms::form<FMult>().CMult_Click(g.imult);
    }
    // The user's centre stands for the file's next read.
    noteGiven(static_cast<int16_t>(g.Nbc + index + 1), offset == 0 ? ReadValue::CentreX : ReadValue::CentreY);
    undoHoles();
    PrepCorrBeamCatcher();
    // Before a filter is applied there are no curves to select again: the map shows the new mask.
    g.istat = g.icod >= 3 ? applyFilterAgain() : DRAWMAP();
}

} // namespace

void Form3::TWC1_12_KeyPress(int index, int& key) {
    if (key == kEnter) newCentre(TWC1_12[index], index, 0);
}

void Form3::TWC1_13_KeyPress(int index, int& key) {
    if (key == kEnter) newCentre(TWC1_13[index], index, 20);
}

// A new forced ratio of data file k + 1: the input is validated again and the whole chain re-run. The
// correction multiplies the file's intensities by the ratio and the maps and the khi2 divide by it: one they
// cannot divide by, or one that leaves the file no intensity, is refused. A fit set up takes the
// new ratio; without one, nothing is fitted and no empty fit block is recorded. The several-files
// question the validation asks again has its answer, the forced ratios the box belongs to: taken once the
// fit set-up has read the form (the curves drawn again give the set-up's values back to the form), it
// corrects the maps with the new ratio, regroups the curves and records the ratio for a replay.
void Form3::TWC1_14_KeyPress(int index, int& key) {
    if (key != kEnter) return;
    const chosen_files::InForce inForce;
    forms::TextBox& box = TWC1_14[index];
    const std::string old = plainText(g.angsolr(index + 1));
    if (stopForUncorrectedData()) {
        box.Text(old);
        return;
    }
    const std::optional<float> v = typedValue(box, old);
    if (!v) return;
    if (!history::takesForcedRatio(*v)) {
        forms::MsgBox("The forced ratio of data file " + plainText(index + 1) + " must be " +
                      history::forcedRatioRange() + ":  " + box.Text());
        box.Text(old);
        return;
    }
    if (const std::optional<std::string> why = forcedRatioLeavesNoData(index + 1, *v)) {
        forms::MsgBox("The forced ratio of data file " + plainText(index + 1) + " " + *why + ":  " +
                      box.Text());
        box.Text(old);
        return;
    }
    // The input validated again records the ratio; a closed one, opened again, would set the ratios of the
    // ratios file in place of those in force.
    if (!forms::isLoaded<FEnterData>()) {
        refuseUnrecorded(box, old, "forced ratio", index, "is closed");
        return;
    }
    const float ratioInForce = g.angsolr(index + 1);
    g.angsolr(index + 1) = *v;
    // An input refused said why; nothing of the new ratio stays.
    if (forms::form<FEnterData>().EnterDataOK_f(false) != 0) {
        g.angsolr(index + 1) = ratioInForce;
        box.Text(old);
        return;
    }
    g.istat = DRAWMAP();
    if (g.MP > 0) g.istat = forms::form<FFit>().FitOK_f();
    // The forced ratios are those of mode 5; several files in another mode are corrected again in theirs.
    if (g.imult == 5 || g.ndlu > 1) forms::form<FMult>().CMult_Click(g.imult);
    g.istat = pgrg();
    g.istat = static_cast<int16_t>(DRAWGRAPH());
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
