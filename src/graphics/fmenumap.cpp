#include "graphics/fmenumap.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>
#include <span>

#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/palette.h"
#include "app/serial_run.h"
#include "fit_setup/fit_form.h"
#include "graphics/graph_renderer.h"
#include "graphics/map_layout.h"
#include "graphics/map_menu.h"
#include "graphics/map_renderer.h"
#include "graphics/palette_choice.h"
#include "graphics/virtual_dc.h"
#include "input_classic/chosen_files.h"
#include "input_classic/display_choice.h"
#include "input_classic/fenterdata.h"
#include "masking/curves.h"
#include "masking/ffilter.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "reduction/fmult.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

const char* const kNewLine = "\n\r";
constexpr int kEnter = 13;
constexpr int kRows = 4;

const std::string kMapStep = "MAPparameters";
const std::string kTransmissions = "Transmissions";
const std::string kScales = "Scales";

// Captions of the three switches, off and on.
const char* const kScalesOff = "Map_scales_off";
const char* const kScalesOn = "Map_scales_on";
const char* const kUnitCell = "Map_Unit:_cell";
const char* const kUnitQ = "Map_Unit:_A-1";
const char* const kGridOff = "Map_grid_off";
const char* const kGridOn = "Map_grid_on";

void log(const std::string& text) {
    g.istat = writeLog(text);
}

bool transmissionsMode() {
    return g.MenuMapMode == kTransmissions;
}
bool scalesMode() {
    return g.MenuMapMode == kScales;
}

// The per-file element whose transmission row r (1 to 4) edits: the first data file, the reference,
// the calibration, the background.
long transmissionSlot(int row) {
    return row == 1 ? g.Nbc + 1 : row - 1;
}

// The value behind row r in the current mode; none in a mode the panel does not know.
float* rowValue(int row) {
    if (transmissionsMode()) return &g.Trans(transmissionSlot(row));
    if (scalesMode()) return &g.MapScale(row);
    return nullptr;
}

// The data-input box that receives the transmission of row r.
forms::TextBox& inputBox(FEnterData& f, int row) {
    switch (row) {
    case 1:
        return f.TData1[0];
    case 2:
        return f.TReference;
    case 3:
        return f.TCalibration;
    default:
        return f.TBackground;
    }
}

bool blank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

const char* const kFactorRefused = "A scale factor must be greater than 0";

// The intensity and error maps of data file k in the sample stack; none when the stack does not hold it.
struct FileMaps {
    std::span<float> intensity, error;
};
std::optional<FileMaps> fileMaps(int k) {
    const long cells = static_cast<long>(g.nx) * g.ny;
    if (cells <= 0 || k < 1) return std::nullopt;
    const long first = (k - 1) * cells;
    if (first + cells > g.SampleInt.size() || first + cells > g.SampleErr.size()) return std::nullopt;
    const auto n = static_cast<size_t>(cells);
    return FileMaps{{g.SampleInt.data() + first, n}, {g.SampleErr.data() + first, n}};
}

// Once a fit is set up, its set-up is taken again from the context and the form (the model stays).
void setFitUpAgain() {
    if (g.icod < 4) return;
    g.istat = forms::form<Form3>().CFit_f();
    g.istat = forms::form<FFit>().formLoad_f();
}

// After the data changed in place: the filter applied again once there is one, else the map alone
// drawn again (there is no filter to apply, and the map must not stay blank); then the fit set up again.
void showChangedData() {
    if (g.icod >= 3)
        g.istat = forms::form<FFilter>().FCOK_f();
    else
        g.istat = DRAWMAP();
    setFitUpAgain();
}

void recordMapStep() {
    if (g.nseqrank <= 0 || g.lastSeqStep == kMapStep) return;
    g.lastSeqStep = kMapStep;
    g.istat = storeSeqStep(kMapStep);
}

void logPlacement(const std::string& prefix) {
    log(prefix + plainText(g.ipc1x) + " ipc1y=" + plainText(g.ipc1y) + " tr(1,1)=" + plainText(g.tr(1, 1)) +
        " tr(1,4)=" + plainText(g.tr(1, 4)) + " idcalxScalesMap=" + plainText(g.idcalxScalesMap));
}

void firstPanelCorner() {
    g.ipc1x = g.ixPanel1(1);
    g.ipc1y = g.iyPanel1(1);
}

// Loads the palette named in a record, a file of PALETTES: one that is not a whole palette (the same
// check as the palette choice) leaves the current palette (table and names) as it was.
bool takePalette(const std::string& name) {
    const std::string kept = g.PalNameshort;
    if (const std::optional<std::string> file = recordedPalette(name)) {
        g.PalNameshort = *file;
        g.PalNamefull = paletteFullName(*file);
        if (readPalette() == 0) return true;
    }
    forms::MsgBox("The palette  " + name + "  cannot be read: the palette  " + kept + "  is kept");
    return false;
}

} // namespace

FMenuMap::FMenuMap() : forms::Form("FMenuMap") {
    Caption("FMenuMap");
    setGeometryTwips(0, 0, 6060, 7320);
    setCentred(true);

    // The map settings.
    CScalesMap.Caption(kScalesOff);
    CScalesMap.Move(120, 120, 2400, 375);
    CMapUnit.Caption("Map_unit:_cell");
    CMapUnit.Move(120, 540, 2400, 375);
    CgridMap.Caption(kGridOff);
    CgridMap.Move(120, 960, 2400, 375);
    CScales.Caption("Init scales");
    CScales.Move(2760, 120, 1500, 375);
    CMapCancel.Caption("cancel");
    CMapCancel.Move(2760, 960, 1500, 375);
    CMapOK.Caption("map OK");
    CMapOK.Move(4380, 960, 1500, 375);

    CrotMap.Caption("Rotate file");
    CrotMap.Move(120, 1560, 1500, 375);
    TrotNb.Text("1");
    TrotNb.Move(1740, 1590, 495, 315);
    Lrot.Caption("by");
    Lrot.Move(2340, 1620, 300, 255);
    TrotDeg.Move(2700, 1590, 735, 315);
    Label1.Caption("degrees");
    Label1.Move(3540, 1620, 900, 255);

    LTextonDraw.Caption("Text on drawing box");
    LTextonDraw.Move(120, 2160, 3000, 255);
    MenuMapText.Move(120, 2430, 5760, 315);

    // The panel: one column per row, label, box and bar from top to bottom.
    for (int r = 1; r <= kRows; ++r) {
        const double x = 120 + (r - 1) * 1455;
        rowLabel(r).Move(x, 3060, 1380, 450);
        rowLabel(r).WordWrap(true);
        rowBox(r).Move(x, 3570, 1000, 315);
        rowBar(r).Move(x + 370, 3960, 255, 1800);
    }
    LTsample.Caption("Sample transmission");
    LTref.Caption("Sample background trans");
    LTcalibr.Caption("Calibration (water)");
    LTbackgr.Caption("(water) background");
    CtransScale.Caption("Trans/Scale");
    CtransScale.Move(120, 6000, 1380, 375);
    CrestoreScales.Caption("restore  scales");
    CrestoreScales.Move(1575, 6000, 1380, 375);
    CrestoreScales.Visible(false);
    CtransCancel.Caption("cancel");
    CtransCancel.Move(3030, 6000, 1380, 375);
    CtransOK.Caption("OK");
    CtransOK.Move(4485, 6000, 1380, 375);

    CScalesMap.onClick = [this] { CScalesMap_Click(); };
    CMapUnit.onClick = [this] { CMapUnit_Click(); };
    CgridMap.onClick = [this] { CgridMap_Click(); };
    CScales.onClick = [this] { CScales_Click(); };
    CMapOK.onClick = [this] { CMapOK_Click(); };
    CMapCancel.onClick = [this] { CMapCancel_Click(); };
    CrotMap.onClick = [this] { CrotMap_Click(); };
    MenuMapText.onKeyPress = [this](int& key) { MenuMapText_KeyPress(key); };
    CtransScale.onClick = [this] { CtransScale_Click(); };
    CtransOK.onClick = [this] { CtransOK_Click(); };
    CtransCancel.onClick = [this] { CtransCancel_Click(); };
    CrestoreScales.onClick = [this] { CrestoreScales_Click(); };
    for (int r = 1; r <= kRows; ++r) {
        rowBox(r).onKeyPress = [this, r](int& key) { rowKeyPress(r, key); };
        rowBar(r).onChange = [this, r] { rowBarChange(r); };
    }
}

forms::Label& FMenuMap::rowLabel(int row) {
    forms::Label* labels[] = {&LTsample, &LTref, &LTcalibr, &LTbackgr};
    return *labels[std::clamp(row, 1, kRows) - 1];
}
forms::TextBox& FMenuMap::rowBox(int row) {
    forms::TextBox* boxes[] = {&TTsample, &TTref, &TTcalibr, &TTbackgr};
    return *boxes[std::clamp(row, 1, kRows) - 1];
}
forms::VScrollBar& FMenuMap::rowBar(int row) {
    forms::VScrollBar* bars[] = {&Tscroll_sample, &Tscroll_ref, &Tscroll_calibr, &Tscroll_backgr};
    return *bars[std::clamp(row, 1, kRows) - 1];
}

void FMenuMap::Form_Load() {
    // 200 at the top, 0 at the bottom.
    for (int r = 1; r <= kRows; ++r) {
        forms::VScrollBar& bar = rowBar(r);
        bar.Max(0);
        bar.Min(map_menu::kBarTop);
        bar.SmallChange(1);
        bar.LargeChange(10);
    }
    // A window made again after its close box shows the switches as they stand, so that its captions,
    // which "map OK" records, agree with the map.
    if (g.iscalesMap == 1) CScalesMap.Caption(kScalesOn);
    if (g.iMapUnit == 1) CMapUnit.Caption(kUnitQ);
    if (g.igridMap == 1) CgridMap.Caption(kGridOn);
    fillPanel();
    CrestoreScales.Visible(false);
}

// ---- Map settings

namespace {
void toggle(int16_t& flag, forms::CommandButton& button, std::string& word, const char* off, const char* on) {
    flag = flag == 0 ? 1 : 0;
    button.Caption(flag == 1 ? on : off);
    word = button.Caption();
}
} // namespace

void FMenuMap::CScalesMap_Click() {
    toggle(g.iscalesMap, CScalesMap, g.LCScalesMap, kScalesOff, kScalesOn);
}

void FMenuMap::CMapUnit_Click() {
    toggle(g.iMapUnit, CMapUnit, g.LCMapUnit, kUnitCell, kUnitQ);
}

void FMenuMap::CgridMap_Click() {
    toggle(g.igridMap, CgridMap, g.LCgridMap, kGridOff, kGridOn);
}

void FMenuMap::CScales_Click() {
    if (stopForUncorrectedData()) return;
    g.sAutoScale = "yes";
    g.istat = DRAWMAP();
}

int16_t FMenuMap::CMapOK_f() {
    // Maps not corrected yet are neither drawn nor recorded: the window keeps its settings for the next OK.
    if (stopForUncorrectedData()) return kMapRefused;
    Form3& workspace = forms::form<Form3>();
    g.iaxGraph = 0;
    g.iaxMap = 1;
    g.drawR = g.drawG = g.drawB = 0;
    g.idcalxScalesMap = 0;
    firstPanelCorner();
    logPlacement("In CMapOK_f EmptyBuff    ipc1x=");

    // The map as last computed, without the scales' margin.
    if (!g.vdcMap) {
        g.vdcMap = std::make_shared<dataVirtualDC>();
        g.vdcMap->CreateMyDC(g.mapAreaW, g.mapAreaH);
    }
    g.vdcMap->DrawDataToVirtualDC(g.mapIdx, g.mapW, g.mapH);
    g.vdcMap->PaintMapToDC(workspace.pct.hDC(), g.ipc1x, g.ipc1y);
    workspace.pct.Refresh();
    workspace.Show();

    g.idcalxScalesMap = static_cast<int16_t>(60 * g.iscalesMap);
    g.lsuccess = MAPPOSI();
    logPlacement("In CMapOK_f   DRAWMAP    ipc1x=");
    if (DRAWMAP() > 0) {
        log("Error in CMapOK_f");
        return kMapFailed;
    }
    firstPanelCorner();
    logPlacement("In CMapOK_f   DRAWDATAtovirtualDC    ipc1x=");

    g.LCScalesMap = CScalesMap.Caption();
    g.LCMapUnit = CMapUnit.Caption();
    g.LCgridMap = CgridMap.Caption();
    // Applied: a later cancel keeps them.
    if (found_) noteSwitchesFound();
    // In every mode: the history of a replay holds what the replay applied. A serial run's step applies
    // them too.
    recordMapSettings();
    return kMapDrawn;
}

void FMenuMap::CMapOK_Click() {
    const int16_t status = CMapOK_f();
    if (status == kMapRefused) return;
    Hide();
    if (status == kMapDrawn) recordMapStep();
}

void FMenuMap::CMapCancel_Click() {
    giveSwitchesBack();
    Hide();
}

void FMenuMap::Form_QueryUnload(int& cancel, int unloadMode) {
    if (cancel == 0 && unloadMode == forms::vbFormControlMenu) giveSwitchesBack();
}

void FMenuMap::noteSwitchesFound() {
    found_ =
        Switches{g.iscalesMap,       g.iMapUnit,    g.igridMap,  CScalesMap.Caption(), CMapUnit.Caption(),
                 CgridMap.Caption(), g.LCScalesMap, g.LCMapUnit, g.LCgridMap};
}

void FMenuMap::giveSwitchesBack() {
    if (!found_) return;
    g.iscalesMap = found_->scales;
    g.iMapUnit = found_->unit;
    g.igridMap = found_->grid;
    CScalesMap.Caption(found_->scalesCaption);
    CMapUnit.Caption(found_->unitCaption);
    CgridMap.Caption(found_->gridCaption);
    g.LCScalesMap = found_->scalesWord;
    g.LCMapUnit = found_->unitWord;
    g.LCgridMap = found_->gridWord;
}

void FMenuMap::CrotMap_Click() {
    // Maps as read are not turned.
    if (stopForUncorrectedData()) return;
    const std::string angleText = TrotDeg.Text();
    if (blank(angleText)) {
        forms::MsgBox("You must input an angle value in °");
    } else {
        // The file number and the angle are checked before anything is touched.
        const std::string fileText = TrotNb.Text();
        if (g.ndlu < 1) {
            forms::MsgBox("No data file is loaded: there is no file to rotate");
            return;
        }
        const std::optional<double> number = strictNumber(fileText);
        if (!number || *number != std::trunc(*number) || *number < 1 || *number > g.ndlu) {
            forms::MsgBox("The file number  " + fileText + "  is not a data file number from 1 to " +
                          plainText(g.ndlu));
            return;
        }
        const int f = static_cast<int>(*number);
        const std::optional<double> degrees = typedNumber(angleText);
        if (!degrees) return;
        const std::optional<FileMaps> maps = fileMaps(f);
        if (!maps) {
            log("In CrotMap_Click  data file " + plainText(f) + " is not held in the sample stack");
            return;
        }
        // Every file turns about the beam centre of the first data file.
        const map_menu::Pivot pivot =
            map_menu::rotationPivot(g.Centre(g.Nbc + 1), g.Centre(g.Nbc + 21), g.nx, g.ny);
        if (pivot.R < 1) {
            forms::MsgBox("The beam centre of the first data file lies on or beyond the detector's edge:" +
                          std::string(kNewLine) + "there is no circle to rotate the file in");
            return;
        }
        map_menu::rotateMaps(maps->intensity, maps->error, g.nx, g.ny, pivot, *degrees);
        forms::form<Form3>().pct.Cls();
    }

    if (g.icod >= 3) {
        FFilter& filter = forms::form<FFilter>();
        g.istat = filter.FCOK_f();
        filter.Hide();
    } else {
        g.istat = DRAWMAP();
    }
    log("In FCOK_Click 2   MP=" + plainText(g.MP) + "  iOldProcess=" + plainText(g.iOldProcess) +
        "  icod=" + plainText(g.icod));
    if (g.icod > 3) {
        log("In FCOK_Click  call pgrg");
        g.istat = pgrg();
        log("In FCOK_Click  call DrawGraph");
        g.lstat = DRAWGRAPH();
    }
    keepInFront();
}

void FMenuMap::MenuMapText_KeyPress(int& key) {
    if (key != kEnter) return;
    Form3& workspace = forms::form<Form3>();
    workspace.DrawText.Text(MenuMapText.Text());
    workspace.DrawText.Visible(true);
    Hide();
}

// The redraws show the workspace window, which comes up over this one: the window stays open, so it
// comes back in front where the user left it.
void FMenuMap::keepInFront() {
    if (Visible() && widget()) widget()->raise();
}

// ---- The panel

void FMenuMap::showOnBar(int row, float value) {
    const map_menu::BarSetting b = map_menu::barSetting(value);
    if (b.onBar) {
        rowBar(row).Value(b.position);
        return;
    }
    barSetByValue_ = true;
    rowBar(row).Value(b.position);
    barSetByValue_ = false;
}

void FMenuMap::fillPanel() {
    if (transmissionsMode()) {
        CrestoreScales.Visible(false);
        const char* const captions[] = {"Sample transmission", "Sample background", "Calibration (water)",
                                        "(water) background"};
        for (int r = 1; r <= kRows; ++r) rowLabel(r).Caption(captions[r - 1]);
    } else if (scalesMode()) {
        for (int r = 1; r <= kRows; ++r) rowLabel(r).Caption("Sample " + plainText(r));
    } else {
        return;
    }
    for (int r = 1; r <= kRows; ++r) {
        const float v = *rowValue(r);
        rowBox(r).Text(plainText(v));
        showOnBar(r, v);
    }
}

void FMenuMap::rowBarChange(int row) {
    if (barSetByValue_) return;
    float* value = rowValue(row);
    if (!value) return;
    *value = map_menu::barValue(rowBar(row).Value());
    rowBox(row).Text(plainText(*value));
}

void FMenuMap::rowKeyPress(int row, int& key) {
    if (key != kEnter) return;
    // The transmissions are those of the input in force, not of files chosen in the input form.
    const chosen_files::InForce inForce;
    float* value = rowValue(row);
    if (!value) return;
    const std::string text = rowBox(row).Text();
    std::optional<double> typed = typedNumber(text);
    if (typed && scalesMode() && !(*typed > 0)) {
        forms::MsgBox(kFactorRefused);
        typed.reset();
    }
    if (!typed) {
        rowBox(row).Text(plainText(*value)); // the value kept
        return;
    }
    *value = *typed;
    if (transmissionsMode() && forms::isLoaded<FEnterData>())
        inputBox(forms::form<FEnterData>(), row).Text(text);
    showOnBar(row, *value);
}

void FMenuMap::CtransScale_Click() {
    if (transmissionsMode())
        g.MenuMapMode = kScales;
    else if (scalesMode())
        g.MenuMapMode = kTransmissions;
    fillPanel();
    CrestoreScales.Visible(scalesMode());
}

void FMenuMap::CtransOK_Click() {
    const chosen_files::InForce inForce;
    const bool transmissions = transmissionsMode(), scales = scalesMode();
    if (!transmissions && !scales) return;
    // Maps not corrected yet (files read and not confirmed, several files waiting for their answer) are
    // neither read again nor scaled.
    if (stopForUncorrectedData()) return;
    // All four boxes must hold numbers (and factors above 0) before anything is read or scaled.
    std::array<float, kRows + 1> values{};
    for (int r = 1; r <= kRows; ++r) {
        const std::optional<double> v = typedNumber(rowBox(r).Text());
        if (!v) return;
        if (scales && !(*v > 0)) {
            forms::MsgBox(std::string(kFactorRefused) + ": " + rowLabel(r).Caption() + " holds " +
                          rowBox(r).Text());
            return;
        }
        values[r] = *v;
    }

    if (transmissions) {
        readInputInForce();
        if (g.lsuccess == 10 || g.lsuccess == 11) {
            log("In CtransOK_Click  the data set could not be read again: the transmissions are not applied");
            return;
        }
        FEnterData& input = forms::form<FEnterData>();
        for (int r = 2; r <= kRows; ++r) {
            g.Trans(transmissionSlot(r)) = values[r];
            inputBox(input, r).Text(rowBox(r).Text());
        }
        g.Trans(transmissionSlot(1)) = values[1];
        inputBox(input, 1).Text(TTsample.Text());
        log(" ");
        log("Transmissions change  T1=" + TTref.Text() + "  T2=" + TTcalibr.Text() +
            "  T3=" + TTbackgr.Text() + "  Tn=" + TTsample.Text());
        // Several data files are corrected in the mode in force, as before the change.
        g.istat = validateInModeInForce();
        // The input form has said what it refused; the data shown are those of the last good input.
        if (g.istat != 0) return;
        if (g.icod >= 3) g.istat = forms::form<FFilter>().FCOK_f();
        setFitUpAgain();
        keepInFront();
    } else {
        for (int r = 1; r <= kRows; ++r) g.MapScale(r) = values[r];
        log(" ");
        log("Scales change  Scale1=" + TTsample.Text() + "  Scale2=" + TTref.Text() +
            "  Scale3=" + TTcalibr.Text() + "  Scale4=" + TTbackgr.Text());
        // Only the files loaded take their factor, and only what was applied enters the total, which the
        // restore divides out again.
        const int files = std::min<int>(g.ndlu, kRows);
        for (int k = 1; k <= files; ++k) {
            const std::optional<FileMaps> maps = fileMaps(k);
            if (!maps) continue;
            map_menu::scaleMaps(maps->intensity, maps->error, g.MapScale(k));
            g.MapScaleDone(k) *= g.MapScale(k);
        }
        forms::form<Form3>().pct.Cls();
        showChangedData();
        keepInFront();
    }
    for (int r = 1; r <= kRows; ++r) g.MapScale(r) = 1.0f;
}

void FMenuMap::CtransCancel_Click() {
    Hide();
}

void FMenuMap::CrestoreScales_Click() {
    if (stopForUncorrectedData()) return;
    const int files = std::clamp<int>(g.ndlu, 0, static_cast<int>(g.MapScaleDone.ubound()));
    for (int k = 1; k <= files; ++k) {
        const float total = g.MapScaleDone(k);
        if (total == 0 || total == 1) continue;
        if (const std::optional<FileMaps> maps = fileMaps(k)) {
            map_menu::divideMaps(maps->intensity, maps->error, total);
            g.MapScaleDone(k) = 1.0f;
        }
    }
    forms::form<Form3>().pct.Cls();
    for (int r = 1; r <= kRows; ++r) {
        g.MapScale(r) = 1.0f;
        g.MapScaleDone(r) = 1.0f;
    }
    showChangedData();
    keepInFront();
}

// ---- Shared with the workspace window and the replay

void showMapMenu() {
    FMenuMap& w = forms::form<FMenuMap>();
    // Opened again while it is open, it keeps what it found first.
    if (!w.Visible()) w.noteSwitchesFound();
    w.Show();
    if (transmissionsMode()) {
        for (int r = 1; r <= kRows; ++r) w.rowBox(r).Text(plainText(g.Trans(transmissionSlot(r))));
    } else if (scalesMode()) {
        for (int r = 1; r <= kRows; ++r) {
            g.MapScale(r) = 1.0f;
            w.rowBox(r).Text(plainText(g.MapScale(r)));
            w.showOnBar(r, g.MapScale(r));
        }
    }
}

history::MapParametersRecord currentMapParameters() {
    // The numbers, with the digits that give them back, not the boxes' two-decimal texts: a limit of
    // 0.004 or a difference maximum shown in millions must come back as it was.
    const bool difference = g.imodel == 3;
    return {g.LComboSource,
            g.IntType,
            g.PalNameshort,
            exactSingle(difference ? g.ImodMax : g.Imax),
            exactSingle(difference ? g.ImodMin : g.Imin),
            g.LCScalesMap,
            g.LCMapUnit,
            g.LCgridMap};
}

void applyMapParameters(const history::MapParametersRecord& r) {
    if (forms::isLoaded<FEnterData>() && !r.source.empty()) {
        FEnterData& input = forms::form<FEnterData>();
        input.Datatype.Text(r.source);
        if (input.Datatype.Text() == r.source)
            input.EnterData.Caption("Enter data       " + r.source + "  format");
    }

    Form3& workspace = forms::form<Form3>();
    if (isIntensityType(r.intType)) {
        g.IntType = r.intType;
        workspace.CIntType.Text(g.IntType);
    }
    if (!r.palette.empty() && takePalette(r.palette)) workspace.TPalName.Text(g.PalNameshort);
    // The limits are those of the map shown when the record was written, as the limit boxes and the record
    // take them: the difference map's while it is shown. A limit that does not read keeps the one in force
    // (the replay refuses such a record first).
    const bool difference = g.imodel == 3;
    if (const std::optional<float> max = history::mapLimitOf(r.maximum)) {
        workspace.Tamax2.Text(r.maximum);
        (difference ? g.ImodMax : g.Imax) = *max;
    }
    if (const std::optional<float> min = history::mapLimitOf(r.minimum)) {
        workspace.Tamin.Text(r.minimum);
        (difference ? g.ImodMin : g.Imin) = *min;
    }

    FMenuMap& w = forms::form<FMenuMap>();
    g.iscalesMap = r.scales == kScalesOn ? 1 : 0;
    g.iMapUnit = r.unit == kUnitQ ? 1 : 0;
    g.igridMap = r.grid == kGridOn || r.grid == "grid_on" ? 1 : 0;
    // An empty word leaves its switch off, and its caption says so.
    w.CScalesMap.Caption(r.scales.empty() ? kScalesOff : r.scales);
    w.CMapUnit.Caption(r.unit.empty() ? kUnitCell : r.unit);
    w.CgridMap.Caption(r.grid.empty() ? kGridOff : r.grid);
    g.LCScalesMap = w.CScalesMap.Caption();
    g.LCMapUnit = w.CMapUnit.Caption();
    g.LCgridMap = w.CgridMap.Caption();
}

int16_t replayMapParametersRecord(const std::string& argumentLine) {
    if (stopForUncorrectedData()) return FMenuMap::kMapRefused;
    const std::optional<history::MapParametersRecord> r = history::parseMapParametersLine(argumentLine);
    if (!r) {
        log("In STARTAFILE line MAPparameters: fewer than 8 fields, nothing applied: " +
            lineExcerpt(argumentLine));
        return FMenuMap::kMapFailed;
    }
    applyMapParameters(*r);
    // The map is drawn with the recorded limits, as it was when they were recorded: a difference map does
    // not take its limits from the data here (for a record of automatic limits they are the same).
    g.sAutoScale = "no";
    FMenuMap& w = forms::form<FMenuMap>();
    const int16_t status = w.CMapOK_f();
    w.Hide();
    log("In STARTAFILE line MAPparameters -> call DrawMap");
    g.lsuccess = MAPPOSI();
    const int16_t drawn = DRAWMAP();
    g.sAutoScale = "yes";
    if (status == FMenuMap::kMapDrawn && drawn == 0) recordMapStep();
    return status;
}
