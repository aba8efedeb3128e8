#include "masking/ffilter.h"

#include <QLineEdit>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>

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
#include "masking/graph_limits.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

const char* const kNewLine = "\n\r";
constexpr std::size_t kMaxDefinitionFile = 64 * 1024; // one short line is expected
constexpr int kNoBox = filter::kRepeatBox - 1;        // a refusal that names no box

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

// A box text refused for a character. A comma is named with its box, and in a replayed "Filter" record with
// its field of the line (type, symmetry and repeat count come first).
void invalidCharacter(const std::string& bad, const std::string& text, int box) {
    std::string message = "There is an invalid character:  " + bad + kNewLine + text;
    if (text.find(',') != std::string::npos) {
        const bool repeat = box == filter::kRepeatBox;
        const bool replayed = g.playedRecord == history::keywordText(history::Keyword::Filter);
        message +=
            kNewLine + (repeat ? std::string("Repeat") : filter::boxName(box, g.imask == 3 || g.imask == 4)) +
            (replayed ? " (field " + std::to_string(repeat ? 3 : box + 4) + " of the \"Filter\" line)" : "") +
            " holds a comma: numbers take \".\" as their decimal separator";
    }
    forms::MsgBox(message);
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

// The message of a filter that selects no cell. A ring that begins beyond the map (made for larger data)
// says so; the oblique rectangle says where its corners come from, and how to get its strip where reading
// the files again gives it: its cells back, the hole's corners kept.
std::string noCellMessage() {
    std::string message = "The filter selects no cell: there is no curve to show";
    if ((g.imask == 3 || g.imask == 4) && g.idimf == 2 && g.nx > 0 && g.ny > 0) {
        const double xc = g.Centre(g.Nbc + 1), yc = g.Centre(g.Nbc + 21);
        double farthest = 0;
        for (const double x : {1.0, static_cast<double>(g.nx)})
            for (const double y : {1.0, static_cast<double>(g.ny)})
                farthest = std::max(farthest, std::hypot(x - xc, y - yc));
        if (g.IXM(4) > farthest)
            message += std::string(kNewLine) + "Its ring begins " + plainText(g.IXM(4)) +
                       " cells from the beam centre; the farthest cell of the " + plainText(g.nx) + " x " +
                       plainText(g.ny) + " map is " + plainText(static_cast<int32_t>(std::ceil(farthest))) +
                       " cells from it";
    }
    if (g.imask != 7) return message;
    const std::string corners = "The oblique_rectangle takes its corners from the first hole, a rectangle "
                                "made with the 'Hole' button";
    const std::string readAgain =
        "read the files again ('Read files OK draw' in the data input, which applies the filter of the "
        "'mask/filter' window): the cells come back and the hole's corners stay";
    const int16_t firstHole = g.holeTab(0);
    if (firstHole != 2 && firstHole != 4)
        return message + kNewLine + corners + kNewLine + "To get its strip, make that hole, then " +
               readAgain;
    if (firstHoleCellsRemoved())
        return message + kNewLine + corners + ", and that hole removed the cells inside it" + kNewLine +
               "To get its strip, " + readAgain + " ('Restore removed pixels' would take the corners away)";
    return message;
}

// Rectangles of zeros: the filter not defined yet (the definition of a first start), which selects
// nothing and has nothing to say about it.
bool undefinedFilter() {
    if (!filter::isRectangleCode(g.imask)) return false;
    for (int i = 0; i < filter::boxCount(g.imask); ++i)
        if (g.IXM(i) != 0) return false;
    return true;
}

// The history file and datv/FastStart.txt as they were; takeBack() cuts both back to that.
class RecordsMark {
public:
    RecordsMark() {
        const std::string paths[] = {g.histoPath, g.fastPath};
        for (size_t i = 0; i < 2; ++i) {
            files_[i].path = paths[i];
            std::error_code ec;
            if (!paths[i].empty() && fs::exists(paths[i], ec)) files_[i].size = fs::file_size(paths[i], ec);
        }
    }
    void takeBack() const {
        for (const Kept& k : files_) {
            std::error_code ec;
            if (k.path.empty() || !fs::exists(k.path, ec)) continue;
            if (!k.size)
                fs::remove(k.path, ec);
            else if (fs::file_size(k.path, ec) > *k.size)
                fs::resize_file(k.path, *k.size, ec);
        }
    }

private:
    struct Kept {
        std::string path;
        std::optional<std::uintmax_t> size; // none: the file was not there
    };
    std::array<Kept, 2> files_;
};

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
    keepApplied();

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
    FCcancel_Click();
}

void FFilter::showDefinition(const std::string& line) {
    windowMask_.reset();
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

void FFilter::showStoredDefinition() {
    showDefinition(storedLine());
    keepApplied();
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
    windowMask_.reset();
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
        if (auto bad = filter::refusedPart(text, g.coordText(i), g.badChar)) invalidCharacter(*bad, text, i);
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
    // Beside this window, not under it.
    forms::form<FHole>().placeBeside(*this);
    openHoleWindow();
}

void FFilter::FCcancel_Click() {
    showApplied();
    Hide();
}

namespace {
// The definition variables the window's handlers change before an apply.
auto handlerValues() {
    return std::tie(g.filterText, g.symText, g.repeatText, g.imask, g.isymfil, g.nrepeat);
}
} // namespace

void FFilter::keepApplied() {
    Applied& a = applied_;
    a.shown = {CFilter.Text(), CSymFilter.Text(), TfilterR.Text(), {}};
    for (int i = 0; i < filter::kBoxes; ++i) {
        a.shown.boxes[static_cast<size_t>(i)] = Tfilter[i].Text();
        a.coordText[static_cast<size_t>(i)] = g.coordText(i);
    }
    a.values = handlerValues();
    for (int i = 0; i < 4; ++i) a.firstIXM[static_cast<size_t>(i)] = g.IXM(i);
}

void FFilter::restoreAppliedValues() {
    for (int i = 0; i < filter::kBoxes; ++i) g.coordText(i) = applied_.coordText[static_cast<size_t>(i)];
    // A replayed record sets them as it is loaded; refused, it leaves the applied outline to draw.
    for (int i = 0; i < 4; ++i) g.IXM(i) = applied_.firstIXM[static_cast<size_t>(i)];
    handlerValues() = applied_.values;
}

void FFilter::showApplied() {
    const filter::Definition& d = applied_.shown;
    // The symmetry and repeat boxes run their handlers, which clear boxes: the boxes come after them.
    CFilter.Text(d.type);
    CSymFilter.Text(d.symmetry);
    TfilterR.Text(d.repeat);
    for (int i = 0; i < filter::kBoxes; ++i) Tfilter[i].Text(d.boxes[static_cast<size_t>(i)]);
    const bool sector = filter::isSectorType(d.type);
    TfilterR.Visible(sector);
    LFilterR.Visible(sector);
    windowMask_.reset();
    restoreAppliedValues();
    const int16_t imask = g.imask;
    const int shown = imask == 3 || imask == 4         ? filter::kBoxes
                      : filter::isRectangleCode(imask) ? filter::boxCount(imask)
                                                       : 0;
    for (int i = 0; i < filter::kBoxes; ++i) Tfilter[i].Visible(i < shown);
    if (imask >= 1 && imask <= 6) showHeadings(imask == 3 || imask == 4);
}

int16_t FFilter::refuse(int16_t status, int box) {
    refused_ = true;
    windowMask_ = g.imask;
    restoreAppliedValues();
    if (Visible() && box >= filter::kRepeatBox) {
        forms::TextBox& t = box == filter::kRepeatBox ? TfilterR : Tfilter[box];
        t.SetFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(t.widget())) edit->selectAll();
    }
    return status;
}

int16_t FFilter::FCOK_f() {
    refused_ = false;
    // A refusal set the window's own choice of type aside; it is the window that is applied.
    if (windowMask_) g.imask = *windowMask_;
    windowMask_.reset();
    // Choosing a data source clears the type code behind an open window: the type the window shows holds.
    if (g.imask == 0) g.imask = filter::typeCode(CFilter.Text());
    // Maps not corrected yet are not regrouped: the window keeps what it shows for the next OK.
    if (stopForUncorrectedData()) return refuse(kUncorrectedData, kNoBox);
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

    // The window's definition is checked whole before anything of it is applied.
    const std::string type = CFilter.Text(), symmetry = CSymFilter.Text(), repeat = TfilterR.Text();
    const auto count = filter::repeatCount(repeat);
    if (!count) {
        invalidCharacter(repeat, repeat, filter::kRepeatBox);
        return refuse(kInvalidText, filter::kRepeatBox);
    }
    Array1<std::string> coord{0, filter::kBoxes - 1};
    for (int i = 0; i < filter::kBoxes; ++i) coord(i) = Tfilter[i].Text();
    const int ncoord = filter::boxCount(g.imask);
    for (int i = 0; i < ncoord; ++i) {
        if (Tfilter[i].Text().empty()) Tfilter[i].Text("0 ");
        const std::string text = Tfilter[i].Text();
        coord(i) = checkNumText(text, g.nValidNum);
        if (auto bad = filter::refusedPart(text, coord(i), g.badChar)) {
            invalidCharacter(*bad, text, i);
            return refuse(kInvalidText, i);
        }
    }
    for (int i = ncoord; i < filter::kBoxes; ++i) Tfilter[i].Text("0 ");
    if (g.imask == 3 || g.imask == 4)
        for (const int row : filter::reversedRadii(coord)) {
            const int inner = 4 * row + 2, outer = inner + 1;
            std::swap(coord(inner), coord(outer));
            const std::string shownInner = Tfilter[inner].Text();
            Tfilter[inner].Text(Tfilter[outer].Text());
            Tfilter[outer].Text(shownInner);
        }
    filter::ApplyInput in;
    in.type = type;
    in.imask = g.imask;
    in.centre = symmetry == "centre";
    in.nrepeat = *count;
    in.oneDimensional = g.idimf == 1;
    in.nx = g.nx;
    in.ny = g.ny;
    if (const auto r = filter::refusedNumbers(coord, in)) {
        forms::MsgBox(r->message);
        return refuse(kBadCoordinates, r->box);
    }

    // Accepted by the window: the definition, kept as it was in case the map or the sector record
    // still refuses it.
    const Array1<int32_t> IXM = g.IXM, JXM = g.JXM, sectorTab = g.sectorTab;
    const Array1<float> repeatTab = g.repeatTab;
    const int16_t nelem = g.nelem;
    auto refuseLate = [&](int16_t status) {
        g.IXM = IXM;
        g.JXM = JXM;
        g.sectorTab = sectorTab;
        g.repeatTab = repeatTab;
        g.nelem = nelem;
        refuse(status, kNoBox);
        if (g.idimf == 2) g.istat = DRAWMAP();
        return status;
    };
    g.filterText = type;
    g.symText = symmetry;
    g.isymfil = filter::symmetryCode(symmetry);
    g.repeatText = filter::repeatText(repeat);
    g.nrepeat = *count;
    for (int i = 0; i < filter::kBoxes; ++i) g.coordText(i) = coord(i);

    filter::Definition shown{g.filterText, g.symText, g.repeatText, {}};
    for (int i = 0; i < filter::kBoxes; ++i) shown.boxes[static_cast<size_t>(i)] = Tfilter[i].Text();
    filter::applyCoordinates(g.coordText, in, g.IXM, g.JXM, g.repeatTab);

    // The colour scale the map is drawn with; the collection below makes it that of the selected pixels.
    float drawnImin = g.Imin, drawnImax = g.Imax;
    if (g.MODEPROG != "V_QOLMIR3") {
        if (g.idimf == 2 && DRAWMAP() > 0) return refuseLate(kMapFailed);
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
            forms::MsgBox(filter::kCoordinatesMessage);
            return refuseLate(kBadCoordinates);
        }
    }

    // The records go before the curves, whose first graph settings record themselves after them; a
    // filter whose curves cannot be made, or that selects no cell, then takes them back.
    const int16_t stageBefore = g.icod;
    const bool reapplied = stageBefore >= 3 && shown == applied_.shown;
    const RecordsMark mark;
    g.icod = 3;
    if (g.subpix == "ON" || g.qext == "ON")
        history::appendRecord(history::qExtensionRecord({g.qext, g.subpix}));
    history::appendRecord(history::filterRecord(shown), g.iOldProcess < 3);
    if (g.idebug > 0) {
        std::string line = "In FCOK_f   MP=" + plainText(g.MP) + "  IXM=";
        for (int i = 0; i < filter::kBoxes; ++i) line += plainText(g.IXM(i)) + " ";
        log(line + "  ");
    }

    bool curves = true; // the selected pixels and their curves were computed
    bool noCell = false;
    if (g.MODEPROG != "V_QOLMIR3") {
        limitsForNewCurve();
        debugLog("In FCOK_f  call pgrg");
        g.istat = pgrg();
        curves = g.istat == 0;
        // The map was drawn with the scale of the pixels selected before; drawn again with that of this
        // filter, a filter shows the same map whether it is applied once or twice. Its lists stay current.
        if (g.idimf == 2 && (g.Imin != drawnImin || g.Imax != drawnImax)) {
            const int16_t lists = g.ixyrgt;
            if (DRAWMAP() == 0) g.ixyrgt = lists;
        }
        // A new filter of no cell is refused: its graph, whose message would blame the intensities, is
        // not drawn. The filter in force applied again to maps a hole or new data emptied stays, with
        // its empty graph.
        noCell = g.idimf == 2 && g.ixyrgt >= 1 && g.icomax == 0 && !undefinedFilter();
        debugLog("In FCOK_f  call DrawGraph");
        if (g.imask > 0 && !(noCell && !reapplied)) g.lstat = DRAWGRAPH();
        if (noCell) forms::MsgBox(noCellMessage());
    }
    const bool refusedNoCell = noCell && !reapplied;
    if (regroupingMode() && curves && !refusedNoCell) {
        g.ixyrgt = 0;
        g.istat = pgrg();
        curves = g.istat == 0;
    }
    if (!curves || refusedNoCell) {
        mark.takeBack();
        g.icod = stageBefore;
        refuseLate(kCurvesFailed);
        // The filter applied before shows its curves again.
        if (stageBefore >= 3 && !reapplied && g.MODEPROG != "V_QOLMIR3") {
            g.ixyrgt = 0;
            limitsForNewCurve();
            g.istat = pgrg();
            if (g.imask > 0) g.lstat = DRAWGRAPH();
        }
        return kCurvesFailed;
    }

    if (!textio::writeLines(filterPath(), {filter::fileLine(shown, ncoord)}))
        log("In FCOK_f  datv/VRQfilter.txt could not be written");
    forms::form<Form3>().offerStoreGroup();
    keepApplied();
    if (regroupingMode()) g.istat = TStorgSuffixa_f();
    return kApplied;
}

void FFilter::FCOK_Click() {
    log(" ");
    log("In FCOK_Click 1   " + stateText());
    g.istat = FCOK_f();
    if (refused_) return;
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
    // The record stands for the filter button and OK.
    abscissaLimitsAfresh();
    const bool loaded = forms::isLoaded<FFilter>();
    replayedLine = argumentLine;
    FFilter& w = forms::form<FFilter>();
    replayedLine.reset();
    if (loaded) w.showDefinition(argumentLine);
    w.Show();
    const int16_t status = w.FCOK_f();
    // A refused record leaves the filter applied before, in the window too.
    if (w.refused()) {
        w.FCcancel_Click();
        w.Show();
        return status;
    }
    recordFilterStep();
    return status;
}

int16_t applyFilterAgain() {
    abscissaLimitsAfresh();
    FFilter& w = forms::form<FFilter>();
    const int16_t status = w.FCOK_f();
    if (!w.refused()) recordFilterStep();
    return status;
}

int16_t replayQExtensionRecord(const std::string& argumentLine) {
    const history::QExtensionRecord r = history::parseQExtensionLine(argumentLine);
    g.qext = r.qext;
    g.subpix = r.subpix;
    if (forms::isLoaded<FFilter>()) forms::form<FFilter>().showSwitches();
    return 0;
}
