// Typing in the cells of the batch tables, the role boxes and the thicknesses.

#include <QLineEdit>

#include <algorithm>
#include <optional>

#include "app/numeric_text.h"
#include "app/value_ranges.h"
#include "formats/read_entry.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/run_table.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

constexpr int kEnter = 13;
constexpr int kLastRow = 20;

void focusAndSelect(forms::ControlArray<forms::TextBox>& boxes, int i) {
    if (!boxes.exists(i) || !boxes[i].Visible()) return;
    boxes[i].SetFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(boxes[i].widget())) edit->selectAll();
}

// A thickness typed in a box: a number above 0, else the message, which names the box, and nothing.
std::optional<float> typedThickness(const std::string& text, const std::string& box) {
    const std::optional<double> v =
        shownIfRefused(checkContextValue(ContextValue::Thickness, text), "The thickness of " + box + ": ");
    if (!v) return std::nullopt;
    return static_cast<float>(*v);
}

} // namespace

// A name typed in a box of the rank tables. `kind` "r" raw copy, "t" transmission name, "c" 2-D
// corrected, "c1" 1-D corrected; `copy` 1..5 for the first two.
void FEnterdata3::enterTableName(const std::string& kind, int copy, int row) {
    const bool corrected = kind == "c" || kind == "c1";
    const bool firstColumn = corrected || copy == 1;
    forms::ControlArray<forms::TextBox>& boxes = kind == "r"   ? rawNameBoxes(copy)
                                                 : kind == "t" ? transNameBoxes(copy)
                                                 : kind == "c" ? TfilenameC
                                                               : TfilenameC1;
    if (!boxes.exists(row)) return;
    if (row > 0 && (corrected || (kind == "r" && copy == 1))) g.focusDown = 1;
    // The box that gets the focus after the name.
    auto moveOn = [&] {
        if (corrected) {
            focusAndSelect(boxes, row + 1);
        } else if (copy < 5) {
            forms::ControlArray<forms::TextBox>& next = kind == "r" ? rawNameBoxes(1) : transNameBoxes(1);
            if (copy == 1 && g.focusDown == 1)
                focusAndSelect(next, row + 1);
            else
                focusAndSelect(kind == "r" ? rawNameBoxes(copy + 1) : transNameBoxes(copy + 1), row);
        }
    };
    if (row > kLastRow) {
        if (!corrected) moveOn();
        return;
    }
    const std::string text = boxes[row].Text();
    if (text.empty()) return;
    const int32_t rank = rankOfCaption((corrected ? CrankC : Crank).Load(row).Caption());
    if (rank == 0) return; // a row that names no rank stores nothing
    if (rank >= g.lranklast) g.lranklast = rank;
    if (firstColumn) g.lranklast_loc = rank + 1;
    const std::string name = padNumber(text);
    // A rank's first name makes its row show the rank's transmission and thickness, whatever the row
    // showed before: the correction reads them there.
    const bool firstName = kind == "r" && copy == 1 && g.C_runFile(rank, 1).empty();
    if (kind == "r")
        g.C_runFile(rank, copy) = name;
    else if (kind == "t")
        g.C_transFile(rank, copy) = name;
    else if (kind == "c")
        g.corrFileName(rank) = name;
    else
        g.corrFileName1(rank) = name;
    boxes[row].Text(name);
    if (firstName) showRankValues(row, rank);
    if (kind == "r" && copy == 1) TcalcTrt.Text(plainText(rank));
    readtitle_in_nc_sh(rank, static_cast<int16_t>(corrected ? 1 : copy), static_cast<int16_t>(row), kind,
                       "y");
    if (row + 1 <= kLastRow) {
        if (corrected)
            showRankRowC(static_cast<int16_t>(row + 1));
        else
            showRankRow(static_cast<int16_t>(row + 1));
    }
    moveOn();
    if (kind == "t" && copy == 1) {
        showSummedArea();
        CcalcCorr.Visible(false);
        bool allSet = true;
        for (forms::TextBox* b : {&TX1, &TX2, &TY1, &TY2}) {
            const std::optional<double> v = strictNumber(b->Text());
            allSet = allSet && v && *v != 0;
        }
        if (allSet) {
            CcalcTrans.Visible(true);
            ComboCalcTrans.Visible(true);
        } else {
            forms::MsgBox(
                "At least one of the summed area coordinates is 0\n\rPlease fill the 4 boxes with non 0 "
                "coordinates");
        }
    }
}

void FEnterdata3::Tfilename_KeyPress(int copy, int row, int& key) {
    if (key == kEnter) enterTableName("r", std::clamp(copy, 1, 5), row);
}
void FEnterdata3::TFilenameT_KeyPress(int copy, int row, int& key) {
    if (key == kEnter) enterTableName("t", std::clamp(copy, 1, 5), row);
}
void FEnterdata3::TfilenameC_KeyPress(int row, int& key) {
    if (key == kEnter) enterTableName("c", 1, row);
}
void FEnterdata3::TfilenameC1_KeyPress(int row, int& key) {
    if (key == kEnter) enterTableName("c1", 1, row);
}

// A name typed in box `box` of a role row: it goes to the list entry the box shows.
void FEnterdata3::enterRoleName(forms::ControlArray<forms::TextBox>& boxes, int box) {
    if (box < 0 || box > 4) return;
    Array1<std::string>& list = &boxes == &Tsubstract    ? g.substractFiles
                                : &boxes == &Tcalibrate  ? g.calibrateFiles
                                : &boxes == &Tbackground ? g.backgroundFiles
                                                         : g.cadmiumFiles;
    const int entry = g.roleListOffset + box;
    if (entry < 0 || entry > 15) return;
    const std::string text = boxes[box].Text();
    if (text.empty()) {
        list(entry) = "";
    } else {
        const std::string name = padNumber(text);
        boxes[box].Text(name);
        list(entry) = name;
        if (box == 4) {
            HScroll1.Visible(true);
        } else {
            boxes[box + 1].Visible(true);
            focusAndSelect(boxes, box + 1);
        }
    }
    struct RoleRow {
        forms::ControlArray<forms::TextBox>& names;
        forms::TextBox &trans, &thick;
        forms::CommandButton& button;
        forms::ControlArray<forms::TextBox>& transFiles;
    };
    for (const RoleRow& r :
         {RoleRow{Tsubstract, TtransSubstract, TthckSubstract, CTsubstract, TTsubstract},
          RoleRow{Tcalibrate, TtransCalibrate, TthckCalibrate, CTcalibrate, TTcalibrate},
          RoleRow{Tbackground, TtransBackground, TthckBackground, CTbackground, TTbackground}}) {
        if (&r.names != &boxes) continue;
        for (forms::Control* c : std::initializer_list<forms::Control*>{
                 &L1transmission, &L1thickness, &r.trans, &r.thick, &r.button, &r.transFiles[0]})
            c->Visible(true);
    }
}

void FEnterdata3::Tsubstract_KeyPress(int box, int& key) {
    if (key == kEnter) enterRoleName(Tsubstract, box);
}
void FEnterdata3::Tcalibrate_KeyPress(int box, int& key) {
    if (key == kEnter) enterRoleName(Tcalibrate, box);
}
void FEnterdata3::Tbackground_KeyPress(int box, int& key) {
    if (key == kEnter) enterRoleName(Tbackground, box);
}
void FEnterdata3::Tcadmium_KeyPress(int box, int& key) {
    if (key == kEnter) enterRoleName(Tcadmium, box);
}

// A name in a box that holds it itself (role transmission files, empty beam): padded, then the next box.
void FEnterdata3::enterBoxName(forms::ControlArray<forms::TextBox>& boxes, int box) {
    if (!boxes.exists(box) || boxes[box].Text().empty()) return;
    boxes[box].Text(padNumber(boxes[box].Text()));
    if (boxes.exists(box + 1)) {
        boxes[box + 1].Visible(true);
        focusAndSelect(boxes, box + 1);
    }
}

void FEnterdata3::TTsubstract_KeyPress(int box, int& key) {
    if (key != kEnter) return;
    enterBoxName(TTsubstract, box);
    showTransControls();
}
void FEnterdata3::TTcalibrate_KeyPress(int box, int& key) {
    if (key != kEnter) return;
    enterBoxName(TTcalibrate, box);
    showTransControls();
}
void FEnterdata3::TTbackground_KeyPress(int box, int& key) {
    if (key != kEnter) return;
    enterBoxName(TTbackground, box);
    showTransControls();
}
void FEnterdata3::Temptybeam_KeyPress(int box, int& key) {
    if (key == kEnter) enterBoxName(Temptybeam, box);
}

// A rank's thickness and transmission typed in their boxes; a text that is none is refused, naming the rank,
// and the box keeps it for the user to mend: "Save input" and the correction, which take the box as it
// shows, refuse it too.
void FEnterdata3::TthckSample_KeyPress(int row, int& key) {
    if (key != kEnter || !TthckSample.exists(row)) return;
    const std::string text = TthckSample[row].Text();
    const int32_t rank = Crank.exists(row) ? rankOfCaption(Crank[row].Caption()) : 0;
    if (text.empty() || rank == 0) return;
    if (typedThickness(text, "rank " + plainText(rank))) g.thickText(rank) = text;
}

void FEnterdata3::Ttransmission_KeyPress(int row, int& key) {
    if (key != kEnter || !Ttransmission.exists(row)) return;
    const int32_t rank = Crank.exists(row) ? rankOfCaption(Crank[row].Caption()) : 0;
    if (rank == 0) return;
    if (const std::optional<double> t = rankTransmissionOfBox(Ttransmission[row].Text(), rank))
        g.transRank(rank) = static_cast<float>(*t);
}

// A role thickness: its text and value in the role's slot (1 sample background, 2 water, 3 water
// background).
void FEnterdata3::enterRoleThickness(forms::TextBox& box, int slot) {
    const std::string text = box.Text();
    if (text.empty()) return;
    const char* role = slot == 1 ? "the sample background" : slot == 2 ? "the water" : "the water background";
    if (const std::optional<float> v = typedThickness(text, role)) {
        g.C_Thick(slot) = text;
        g.Thick(slot) = *v;
        noteGiven(static_cast<int16_t>(slot), ReadValue::Thickness);
    } else if (!g.C_Thick(slot).empty()) {
        box.Text(g.C_Thick(slot));
    }
}

void FEnterdata3::TthckSubstract_KeyPress(int& key) {
    if (key == kEnter) enterRoleThickness(TthckSubstract, 1);
}
void FEnterdata3::TthckCalibrate_KeyPress(int& key) {
    if (key == kEnter) enterRoleThickness(TthckCalibrate, 2);
}
void FEnterdata3::TthckBackground_KeyPress(int& key) {
    if (key == kEnter) enterRoleThickness(TthckBackground, 3);
}

void FEnterdata3::HScroll1_Change() {
    HScroll1.SmallChange(1);
    HScroll1.Min(0);
    HScroll1.Max(10);
    // A value set before the range was: brought into it (which runs this handler again).
    const int value = std::clamp(HScroll1.Value(), 0, 10);
    if (value != HScroll1.Value()) {
        HScroll1.Value(value);
        return;
    }
    g.roleScrollPos = static_cast<int16_t>(value);
    Tscroll.Text(plainText(value));
    g.roleListOffset = static_cast<int16_t>(g.roleListBase - g.roleScrollPos);
    showRoleEntries(*this);
}

void FEnterdata3::showSummedArea() {
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&CemptyBeam, &Temptybeam[0], &C1transFile, &L1transFile,
                                                &LsumArea, &Lx1, &LX2, &LY1, &LY2, &TX1, &TX2, &TY1, &TY2})
        c->Visible(true);
}

std::vector<FEnterdata3::TypedRankValues> FEnterdata3::typedRankValues() {
    std::vector<TypedRankValues> rows;
    for (int row = 0; row <= kLastRow; ++row) {
        if (!Crank.exists(row)) continue;
        TypedRankValues typed{rankOfCaption(Crank[row].Caption()), {}, {}};
        if (typed.rank == 0) continue;
        for (auto [boxes, text] :
             {std::pair{&Ttransmission, &typed.transmission}, {&TthckSample, &typed.thickness}})
            if (boxes->exists(row) && (*boxes)[row].Visible() && (*boxes)[row].Typed())
                *text = (*boxes)[row].Text();
        if (typed.transmission || typed.thickness) rows.push_back(std::move(typed));
    }
    return rows;
}

int16_t FEnterdata3::showTransControls() {
    showSummedArea();
    CcalcTrans.Visible(true);
    ComboCalcTrans.Visible(true);
    return 0;
}
