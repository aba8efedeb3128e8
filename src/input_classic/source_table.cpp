#include "input_classic/source_table.h"

#include <array>
#include <cmath>

#include "app/logs.h"
#include "input_classic/chosen_files.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/controls.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

void log(const std::string& text) {
    logLine(text);
}

// The fifteen list names in source-number order, then the second name of source 1.
constexpr std::array<DataSource, 16> kSources{{
    {1, "MOKQ_MO20_(ORN)", 2, 4},
    {2, "MOKE_(ORN)", 2, 0},
    {3, "D11_D22_(ILL)", 2, 6},
    {4, "ID01_ID02_(ESRF)", 2, 0},
    {5, "TIFF", 2, 0},
    {6, "FIT", 2, 0},
    {7, "simple_1D", 1, 0},
    {8, "QN-KWE_Berlin", 2, 7},
    {9, "PNPI", 2, 0},
    {10, "Julich_USANS", 2, 0},
    {11, "GKSS", 2, 0},
    {12, "Berlin_1", 1, 0},
    {13, "CAEP", 2, 0},
    {14, "Julich", 2, 0},
    {15, "CAEP64", 2, 0},
    {1, "MOKQ_(ORN)", 2, 4},
}};
constexpr int kListed = 15;

// Entry i of a list, set by index as the program sets list entries: an existing entry is replaced, the
// next one added, so that a list built again keeps its length.
void setEntry(forms::ComboBox& list, int i, const std::string& text) {
    const std::string shown = list.Text();
    if (i < list.ListCount()) {
        if (list.List(i) == text) return;
        list.RemoveItem(i);
    }
    list.AddItem(text, i);
    list.Text(shown);
}

} // namespace

const DataSource* findSource(const std::string& name) {
    for (const DataSource& s : kSources)
        if (name == s.name) return &s;
    return nullptr;
}

int16_t sourceDimension(int16_t id) {
    for (const DataSource& s : kSources)
        if (s.id == id) return s.dimension;
    return 2;
}

int16_t makeSourceNames() {
    for (int i = 0; i < kListed; ++i) g.SourceNames(i) = kSources[static_cast<size_t>(i)].name;
    g.SourceNames(kListed) = " ";
    return 0;
}

int16_t EnterDataInit0() {
    log("EnterDataInit0 starts");
    FEnterData& f = forms::form<FEnterData>();
    for (int i = 0; i < kListed; ++i) setEntry(f.Datatype, i, kSources[static_cast<size_t>(i)].name);
    setEntry(f.Datatype, kListed, " ");
    setEntry(f.CCalMethod, 0, "cell_by_cell");
    setEntry(f.CCalMethod, 1, "line_column");
    setEntry(f.CWDC, 0, "data_file");
    setEntry(f.CWDC, 1, "stored_values");
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &f.NCalibration, &f.MCalibration, &f.TCalibration, &f.WCalibration, &f.DCalibration,
             &f.CCalibration, &f.ThCalibration, &f.CentrXCalibration, &f.CentrYCalibration,
             &f.CentrSCalibration, &f.CalFNa})
        c->Visible(false);
    log("EnterDataInit0 ends");
    return 0;
}

int16_t Enterdata3init0(forms::ComboBox& Datatype) {
    g.istat = makeSourceNames();
    // The names, the blank and one empty entry: 17 entries.
    for (int i = 0; i <= 16; ++i) setEntry(Datatype, i, g.SourceNames(i));
    return 0;
}

int16_t sourceIdOf() {
    if (const DataSource* s = findSource(g.LComboSource)) {
        g.idsource = s->id;
    } else if (g.LComboSource.empty()) {
        forms::MsgBox("void source selected");
    } else {
        forms::MsgBox("no source selected: id=" + plainText(g.idsource) +
                      "  LComboSource = " + g.LComboSource);
    }
    // The regrouping bins detector cells only for sources of detector images: the dimension goes with
    // the source whichever form chose it.
    g.idimformat = sourceDimension(g.idsource);

    // The colour bar of the map goes under the "maximum" frame of the workspace window.
    Form3& w = workspaceUnshown();
    const float bottom = static_cast<float>(w.Fmax.Top()) + static_cast<float>(w.Fmax.Height()) + 10.0f;
    g.ybar = static_cast<int32_t>(std::nearbyint(bottom));

    // The choice is made whatever becomes of the file.
    const std::string path = g.dirNameFull + "datv/IDSource.txt";
    textio::TextWriter out;
    bool written = out.openOutput(path);
    if (written) {
        out.printLine(g.LComboSource);
        out.printLine(plainText(g.idsource));
        written = out.close();
    }
    if (!written) log("sourceIdOf cannot write " + path);
    return 0;
}

Form3& workspaceUnshown() {
    const bool existed = forms::isLoaded<Form3>();
    Form3& w = forms::form<Form3>();
    // Its load shows it; a window that did not exist before is hidden again at once.
    if (!existed && forms::isLoaded<Form3>()) w.Hide();
    return w;
}

void FEnterData::Datatype_Click() {
    // The source chosen is read with the files: until the form reads them the data in force keep theirs.
    const chosen_files::Edit edit;
    g.LComboSource = Datatype.Text();
    g.lstat = sourceIdOf();
    // The filter type goes with the data: data of another source begin their part without one.
    if (g.idsourceInForce == 0) g.imask = 0;
    EnterData.Caption("Enter data       " + Datatype.Text() + "  format");
}
