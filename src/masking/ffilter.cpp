#include "masking/ffilter.h"

#include <QLineEdit>

#include <optional>
#include <string>

#include "app/history.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/serial_run.h"
#include "graphics/graph_renderer.h"
#include "graphics/map_renderer.h"
#include "masking/curve_store.h"
#include "masking/curves.h"
#include "masking/fhole.h"
#include "masking/filter.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

const char* const kNewLine = "\n\r";
const char* const kCoordinatesMessage =
    "There is a problem with the filter/mask coordinates: check the coordinates table";
constexpr std::size_t kMaxDefinitionFile = 64 * 1024; // one short line is expected

// The argument line of the "Filter" record being replayed, read by the window's load in place of the
// stored definition.
std::optional<std::string> replayedLine;

void log(const std::string& text) {
    g.istat = writeLog(text);
}
void debugLog(const std::string& text) {
    if (g.idebug > 0) log(text);
}

bool regroupingMode() {
    return g.MODEPROG == "V_QOLMIR1" || g.MODEPROG == "V_QOLMIR2" || g.MODEPROG == "V_QOLMIR3";
}

void invalidCharacter(const std::string& bad, const std::string& text) {
    forms::MsgBox("There is an invalid character:  " + bad + kNewLine + text);
}

std::string filterPath() {
    return g.CurrentDir + "datv/VRQfilter.txt";
}

// The first line of datv/VRQfilter.txt; the default line when the file is missing or empty.
std::string storedLine() {
    textio::TextReader in;
    std::string line;
    if (!in.open(filterPath(), kMaxDefinitionFile) || !in.readLine(line)) return filter::kDefaultLine;
    return line;
}

// The serial-run step, recorded once however often the filter is applied.
void recordFilterStep() {
    if (g.nseqrank <= 0) return;
    g.istepSeq = 2;
    if (g.lastSeqStep == "Filter") return;
    g.lastSeqStep = "Filter";
    g.istat = storeSeqStep("Filter");
}

std::string stateText() {
    return "MP=" + plainText(g.MP) + "  iOldProcess=" + plainText(g.iOldProcess) +
           "  icod=" + plainText(g.icod);
}

} // namespace

FFilter::FFilter() : forms::Form("FFilter") {
    Caption("Filter");
    setLoadsOnce(true);
    setGeometryTwips(0, 0, 10680, 6870);
    setCentred(true);

    FrFilter.Caption("Filter");
    FrFilter.Move(120, 60, 10440, 6690);
    LDefinition.Caption("Definition by");
    LDefinition.Move(2400, 240, 1400, 255);
    LMouse.Caption("mouse");
    LMouse.Move(720, 120, 1000, 255);
    LKeyboard.Caption("keyboard");
    LKeyboard.Move(5900, 720, 1200, 255);
    C_hole.Caption("Hole");
    C_hole.Move(720, 360, 1215, 375);

    LFilterType.Caption("Filter type");
    LFilterType.Move(480, 1320, 2000, 255);
    CFilter.Move(480, 1560, 2535, 315);
    LSymmetry.Caption("Symmetry");
    LSymmetry.Move(480, 2280, 2000, 255);
    CSymFilter.Move(480, 2520, 2535, 315);
    CQextension.Move(480, 3120, 2535, 375);
    CDtestdet.Move(480, 3600, 2535, 375);

    const int columns[] = {4230, 5280, 6600, 7680};
    const int rows[] = {1410, 1830, 2250, 2640, 3000, 3360};
    forms::Label* headings[] = {&LFilter1, &LFilter2, &Lfilter3, &Lfilter4};
    for (int c = 0; c < 4; ++c) {
        headings[c]->Move(columns[c], 1080, 975, 255);
        for (int row = 0; row < 6; ++row) Tfilter[4 * row + c].Move(columns[c], rows[row], 975, 315);
    }
    LFilterR.Caption("Repeat");
    LFilterR.Move(9240, 1200, 855, 255);
    TfilterR.Move(9240, 1440, 855, 315);

    FCcancel.Caption("Cancel");
    FCcancel.Move(4200, 4200, 1335, 495);
    Cset0.Caption("set to 0");
    Cset0.Move(5760, 4200, 1335, 495);
    FCOK.Caption("OK");
    FCOK.Move(7320, 4200, 1335, 495);

    CFilter.onClick = [this] { CFilter_Click(); };
    CSymFilter.onClick = [this] { Csymfilter_f(); };
    CSymFilter.onChange = [this] { Csymfilter_f(); };
    TfilterR.onClick = [this] { Tfilter_f(); };
    TfilterR.onChange = [this] { Tfilter_f(); };
    Tfilter.onKeyPress = [this](int index, int& key) { Tfilter_KeyPress(index, key); };
    CDtestdet.onClick = [this] { CDtestdet_Click(); };
    CQextension.onClick = [this] { CQextension_Click(); };
    Cset0.onClick = [this] { Cset0_Click(); };
    C_hole.onClick = [this] { C_hole_Click(); };
    FCcancel.onClick = [this] { FCcancel_Click(); };
    FCOK.onClick = [this] { FCOK_Click(); };
}

void FFilter::Form_Load() {
    log("In FFilter start of form_load   MP=" + plainText(g.MP) +
        "  iOldProcess=" + plainText(g.iOldProcess));
    FrFilter.Visible(true);
    FrFilter.Enabled(true);
    for (const char* type : {"rectangle_H", "rectangle_V", "sector_Radius", "sector_Angle", "2_rectangles",
                             "m_rectangles", "oblique_rectangle"})
        CFilter.AddItem(type);
    for (const char* symmetry : {"none", "X_axis", "Y_axis", "centre", " "}) CSymFilter.AddItem(symmetry);

    showDefinition(replayedLine ? *replayedLine : storedLine());

    debugLog("In FFilter end of form_load ");
    Show();

    if (g.iHelpBeg == 1 && g.iOldProcess == 0) {
        const std::string nl = kNewLine;
        forms::MsgBox(
            "Select significant pixels" + nl +
            " - you are going to select significant pixels located in filters with various shapes" + nl +
            " - choose the shape most appropriate to the geometry of the scattering" + nl +
            " - a narrow simple rectangle is often a good choice for a first start" + nl +
            " - it will generate a simple I = f(x) picture easy to understand" + nl +
            " - of course a bigger filter includes more pixels which is better for a full fit" + nl +
            " - however it makes a picture more difficult to appreciate as it is a projection of the pixels "
            "on "
            "the largest dimension of the filter " +
            nl + " - you may apply symmetry versus the X, Y axis or the centre " + nl +
            " - in case of a 'radius' or 'angle' filter a 'repeat' button will make up to 5 copies of the "
            "first "
            "filter, equally distanced over the map " +
            nl + " - the 'Q extension' button will calculate intensity for pixels inside the beam catcher" +
            nl +
            " - the 'subpixel' button takes care of the aera of pixels close to radial or angular filter "
            "borders " +
            nl);
        forms::MsgBox(
            "Remind that for a 2D fit the model will be calculated for every pixel inside the filter, "
            "without grouping" +
            nl + "The grouping takes place only for the display" + nl +
            "Now you are ready to click on the 'OK' button");
    }
}

void FFilter::Form_QueryUnload(int& cancel, int unloadMode) {
    if (unloadMode != forms::vbFormControlMenu) return;
    cancel = 1;
    Hide();
}

void FFilter::showDefinition(const std::string& line) {
    g.nrepeat = 0;
    g.repeatText = "0";
    TfilterR.Text("0");

    const filter::Definition d = filter::readLine(line);
    g.filterText = d.type;
    g.symText = d.symmetry;
    g.repeatText = filter::repeatText(d.repeat);
    g.nrepeat = filter::repeatCount(d.repeat).value_or(0);
    for (int i = 0; i < filter::kBoxes; ++i) {
        g.coordText(i) = d.boxes[static_cast<size_t>(i)];
        Tfilter[i].Text(g.coordText(i));
    }
    // The first sector is taken before the repeat box runs: its copies start from the sector loaded.
    for (int i = 0; i < 4; ++i) {
        if (g.coordText(i).empty()) g.coordText(i) = "1";
        g.IXM(i) = filter::wholeOf(g.coordText(i)).value_or(0);
    }
    TfilterR.Text(g.repeatText);
    CFilter.Text(g.filterText);
    CSymFilter.Text(g.symText);

    TfilterR.Visible(false);
    LFilterR.Visible(false);
    g.imask = filter::typeCode(g.filterText);
    if (filter::isSectorType(g.filterText)) {
        TfilterR.Visible(true);
        LFilterR.Visible(true);
    }
    if (g.imask == 0) forms::MsgBox("no filter selected");
    g.isymfil = filter::symmetryCode(g.symText);

    if (filter::isRectangleCode(g.imask)) {
        showHeadings(false);
        for (int i = 0; i < filter::boxCount(g.imask); ++i) Tfilter[i].Visible(true);
    } else if (g.imask == 3 || g.imask == 4) {
        showHeadings(true);
        for (int i = 0; i < filter::kBoxes; ++i) Tfilter[i].Visible(true);
    }
    showSwitches();
}

void FFilter::showSwitches() {
    CQextension.Caption(g.qext == "ON" ? "Q extension ON" : "Q extension OFF");
    CDtestdet.Caption(g.subpix == "ON" ? "sub-pixels ON" : "sub-pixels OFF");
}

void FFilter::showHeadings(bool sector) {
    const char* const rectangle[] = {"Xmin", "Xmax", "Ymin", "Ymax"};
    const char* const angles[] = {"Ang_min", "Ang_max", "Rmin", "Rmax"};
    forms::Label* headings[] = {&LFilter1, &LFilter2, &Lfilter3, &Lfilter4};
    for (int c = 0; c < 4; ++c) {
        headings[c]->Caption(sector ? angles[c] : rectangle[c]);
        headings[c]->Visible(true);
    }
}

void FFilter::CFilter_Click() {
    g.filterText = CFilter.Text();
    TfilterR.Visible(false);
    LFilterR.Visible(false);
    g.imask = filter::typeCode(g.filterText);
    if (filter::isSectorType(g.filterText)) {
        TfilterR.Visible(true);
        LFilterR.Visible(true);
    }
    if (g.imask == 0) forms::MsgBox("no mask selected");
    for (int i = 0; i < filter::kBoxes; ++i) Tfilter[i].Visible(false);

    if (filter::isRectangleCode(g.imask)) {
        g.nrepeat = 0;
        g.repeatText = "0";
        TfilterR.Text("0");
        showHeadings(false);
        const int used = filter::boxCount(g.imask);
        for (int i = 0; i < filter::kBoxes; ++i) {
            if (i < used)
                Tfilter[i].Visible(true);
            else
                Tfilter[i].Text("");
        }
    } else if (g.imask == 3 || g.imask == 4) {
        for (int i = 0; i < filter::kBoxes; ++i) Tfilter[i].Visible(true);
        TfilterR.Visible(true);
        LFilterR.Visible(true);
        showHeadings(true);
    }

    for (int i = 0; i < filter::kBoxes; ++i) {
        const std::string text = Tfilter[i].Text();
        g.coordText(i) = checkNumText(text, g.nValidNum);
        if (auto bad = filter::refusedPart(text, g.coordText(i), g.badChar)) invalidCharacter(*bad, text);
    }
}

int16_t FFilter::Csymfilter_f() {
    if (const auto count = filter::repeatCount(TfilterR.Text())) {
        g.repeatText = filter::repeatText(TfilterR.Text());
        g.nrepeat = *count;
    }
    g.symText = CSymFilter.Text();
    g.isymfil = filter::symmetryCode(g.symText);
    if (g.nrepeat > 1 && (g.imask == 3 || g.imask == 4))
        for (int i = 0; i < filter::kBoxes; ++i) Tfilter[i].Text("0 ");
    return 0;
}

int16_t FFilter::Tfilter_f() {
    const std::string text = TfilterR.Text();
    const auto count = filter::repeatCount(text);
    // A text that is no count yet ("-" while a number is typed) changes nothing; the apply refuses it.
    if (!count) return 0;
    g.repeatText = filter::repeatText(text);
    g.nrepeat = *count;
    if (g.nrepeat > filter::kMaxRepeat) {
        g.nrepeat = filter::kMaxRepeat;
        g.repeatText = plainText(filter::kMaxRepeat);
        TfilterR.Text(g.repeatText); // runs this handling again with the count kept
        return 0;
    }

    for (int i = g.nrepeat == 0 ? 0 : 4; i < filter::kBoxes; ++i) {
        Tfilter[i].Text("0");
        g.coordText(i) = "0";
    }
    if (g.filterText == "sector_Radius" && g.nrepeat > 1) {
        const bool centre = g.symText == "centre";
        for (int j = 1; j < g.nrepeat; ++j)
            for (int c = 0; c < 2; ++c) {
                const std::string angle = filter::copyAngleText(j, g.nrepeat, centre, g.IXM(c));
                Tfilter[4 * j + c].Text(angle);
                g.coordText(4 * j + c) = angle;
                Tfilter[4 * j + c].Visible(true);
            }
    } else {
        for (int i = 0; i < 4; ++i) g.coordText(i) = Tfilter[i].Text();
    }
    return 0;
}

void FFilter::Tfilter_KeyPress(int index, int& key) {
    if (key != 13) return;
    g.coordText(index) = Tfilter[index].Text();
    if (index > 22 || !Tfilter[index + 1].Visible()) return;
    Tfilter[index + 1].SetFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(Tfilter[index + 1].widget())) edit->selectAll();
}

namespace {
// "ON" and "OFF" swap; any other value is left as it is.
void toggle(std::string& value) {
    if (value == "ON")
        value = "OFF";
    else if (value == "OFF")
        value = "ON";
}
} // namespace

void FFilter::CDtestdet_Click() {
    toggle(g.subpix);
    showSwitches();
}

void FFilter::CQextension_Click() {
    toggle(g.qext);
    showSwitches();
}

void FFilter::Cset0_Click() {
    for (int i = 0; i < filter::kBoxes; ++i) Tfilter[i].Text("0 ");
}

void FFilter::C_hole_Click() {
    openHoleWindow();
}

void FFilter::FCcancel_Click() {
    Hide();
}

int16_t FFilter::FCOK_f() {
    if (regroupingMode()) {
        // The regrouping modes always take the full ring, whatever the window held.
        const filter::Definition ring = filter::fullRing(g.EradBC, g.nx);
        CFilter.Text(ring.type);
        TfilterR.Text(ring.repeat);
        CSymFilter.Text(ring.symmetry);
        g.symText = ring.symmetry;
        g.isymfil = 0;
        g.filterText = ring.type;
        g.imask = 3;
        for (int i = 0; i < filter::kBoxes; ++i) Tfilter[i].Text(ring.boxes[static_cast<size_t>(i)]);
    }

    for (int i = 0; i < filter::kBoxes; ++i) g.coordText(i) = Tfilter[i].Text();
    g.filterText = CFilter.Text();
    g.symText = CSymFilter.Text();
    const std::string repeat = TfilterR.Text();
    const auto count = filter::repeatCount(repeat);
    if (!count) {
        invalidCharacter(repeat, repeat);
        return kInvalidText;
    }
    g.repeatText = filter::repeatText(repeat);
    g.nrepeat = *count;

    const int ncoord = filter::boxCount(g.imask);
    for (int i = 0; i < ncoord; ++i) {
        if (Tfilter[i].Text().empty()) Tfilter[i].Text("0 ");
        const std::string text = Tfilter[i].Text();
        g.coordText(i) = checkNumText(text, g.nValidNum);
        if (auto bad = filter::refusedPart(text, g.coordText(i), g.badChar)) {
            invalidCharacter(*bad, text);
            return kInvalidText;
        }
    }
    for (int i = ncoord; i < filter::kBoxes; ++i) Tfilter[i].Text("0 ");

    filter::Definition shown{g.filterText, g.symText, g.repeatText, {}};
    for (int i = 0; i < filter::kBoxes; ++i) shown.boxes[static_cast<size_t>(i)] = Tfilter[i].Text();
    filter::ApplyInput in;
    in.type = g.filterText;
    in.imask = g.imask;
    in.centre = g.symText == "centre";
    in.nrepeat = g.nrepeat;
    in.oneDimensional = g.idimf == 1;
    in.nx = g.nx;
    filter::applyCoordinates(g.coordText, in, g.IXM, g.JXM, g.repeatTab);
    if (!textio::writeLines(filterPath(), {filter::fileLine(shown, ncoord)}))
        log("In FCOK_f  datv/VRQfilter.txt could not be written");

    // The colour scale the map is drawn with; the collection below makes it that of the selected pixels.
    float drawnImin = g.Imin, drawnImax = g.Imax;
    if (g.MODEPROG != "V_QOLMIR3") {
        if (g.idimf == 2 && DRAWMAP() > 0) return kMapFailed;
        drawnImin = g.Imin;
        drawnImax = g.Imax;
        forms::form<Form3>().Show();
    } else {
        g.JXM(0) = 0;
        g.JXM(1) = g.nx;
        g.JXM(2) = 0;
        g.JXM(3) = g.ny;
        const int from[] = {0, 1, 2, 4, 3, 5};
        for (int i = 0; i < 6; ++i) g.sectorTab(i) = g.IXM(from[i]);
    }

    if (filter::isSectorType(g.filterText)) {
        // One-dimensional data have no map overlay to refresh the sector record: the applied radius counts.
        const int32_t outer = g.idimf == 1 ? g.IXM(2) : g.sectorTab(4);
        if (outer == 0) {
            forms::MsgBox(kCoordinatesMessage);
            return kBadCoordinates;
        }
    }

    g.icod = 3;
    forms::form<Form3>().Cxystorg.Visible(true);
    if (g.subpix == "ON" || g.qext == "ON")
        history::appendRecord(history::qExtensionRecord({g.qext, g.subpix}));
    history::appendRecord(history::filterRecord(shown), g.iOldProcess < 3);
    if (g.idebug > 0) {
        std::string line = "In FCOK_f   MP=" + plainText(g.MP) + "  IXM=";
        for (int i = 0; i < filter::kBoxes; ++i) line += plainText(g.IXM(i)) + " ";
        log(line + "  ");
    }

    bool curves = true; // the selected pixels and their curves were computed
    if (g.MODEPROG != "V_QOLMIR3") {
        debugLog("In FCOK_f  call pgrg");
        g.istat = pgrg();
        curves = g.istat == 0;
        // The map was drawn with the scale of the pixels selected before; drawn again with that of this
        // filter, a filter shows the same map whether it is applied once or twice. Its lists stay current.
        if (g.idimf == 2 && (g.Imin != drawnImin || g.Imax != drawnImax)) {
            const int16_t lists = g.ixyrgt;
            if (DRAWMAP() == 0) g.ixyrgt = lists;
        }
        debugLog("In FCOK_f  call DrawGraph");
        if (g.imask > 0) g.lstat = DRAWGRAPH();
    }
    if (regroupingMode()) {
        g.ixyrgt = 0;
        g.istat = pgrg();
        curves = curves && g.istat == 0;
        // The arrays still hold the curves of the data before: they are not stored for these.
        if (curves) g.istat = TStorgSuffixa_f();
    }
    return curves ? kApplied : kCurvesFailed;
}

void FFilter::FCOK_Click() {
    log(" ");
    log("In FCOK_Click 1   " + stateText());
    g.istat = FCOK_f();
    Hide();
    FCOK2_f();
}

int16_t FFilter::FCOK2_f() {
    log("In FCOK_Click 2   " + stateText());
    if (g.icod > 3) {
        debugLog("In FCOK_Click  call pgrg");
        g.istat = pgrg();
        debugLog("In FCOK_Click  call DrawGraph");
        g.lstat = DRAWGRAPH();
    }
    recordFilterStep();
    return 0;
}

int16_t replayFilterRecord(const std::string& argumentLine) {
    const bool loaded = forms::isLoaded<FFilter>();
    replayedLine = argumentLine;
    FFilter& w = forms::form<FFilter>();
    replayedLine.reset();
    if (loaded) w.showDefinition(argumentLine);
    w.Show();
    const int16_t status = w.FCOK_f();
    recordFilterStep();
    return status;
}

int16_t replayQExtensionRecord(const std::string& argumentLine) {
    const history::QExtensionRecord r = history::parseQExtensionLine(argumentLine);
    g.qext = r.qext;
    g.subpix = r.subpix;
    if (forms::isLoaded<FFilter>()) forms::form<FFilter>().showSwitches();
    return 0;
}
