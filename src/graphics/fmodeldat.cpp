#include "graphics/fmodeldat.h"

#include <cmath>

#include "app/history.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/serial_run.h"
#include "graphics/graph_renderer.h"
#include "graphics/map_renderer.h"
#include "graphics/palette_choice.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr int kEnter = 13;
const char* const kModelPalette = "TK_25.pal";
const char* const kPlusMinus = "±";

void log(const std::string& text) {
    g.istat = writeLog(text);
}

void hideWindow() {
    if (forms::isLoaded<FModelDat>()) forms::form<FModelDat>().Hide();
}

// The kinds the window shows in the model palette: the differences, and the data as the results panel
// shows them through the model view. The model itself keeps the palette in force.
bool inModelPalette(int16_t kind) {
    return kind != 1 && kind != 2;
}

// The model palette, the data palette's name kept while the data were shown. A model palette that
// cannot be read leaves the palette in force (logged: the model view is redrawn at every key of the
// results panel).
void toModelPalette() {
    if (g.imodel == 0) g.PalNameData = g.PalNameshort;
    // The palette reader takes the name it reads for the data palette's while kind 0 is shown: the
    // data palette's name must survive the model palette's reading.
    const std::string dataPalette = g.PalNameData;
    switchPalette(kModelPalette, false);
    g.PalNameData = dataPalette;
}

// The serial-run step of the map kinds: the kind last chosen is the one the step shows.
void recordModelStep() {
    g.imodelSave = g.imodel;
    if (g.nseqrank <= 0) return;
    g.istepSeq = 5;
    if (g.lastSeqStep == "Model") return;
    g.lastSeqStep = "Model";
    g.istat = storeSeqStep("Model");
}

void appendModelRecord(const history::Lines& lines) {
    if (!history::appendRecord(lines)) log("The history file did not take the Model record");
}

// The record of a view without a range (the data, the model itself): the kind alone.
void appendKindRecord(int16_t kind) {
    appendModelRecord({std::string(history::keywordText(history::Keyword::Model)), plainText(kind)});
}

// A new map kind shows on both pictures: the graph leaves out the data symbols over a model view. The
// map's status.
int16_t drawBoth() {
    const int16_t map = DRAWMAP();
    g.lstat = DRAWGRAPH();
    return map;
}

// "back to data": the data view, recorded (kind 0) so that a replay goes back to the data where the user
// did, and the serial-run step "ModelBack" once in a row.
void backToData() {
    g.istat = showDataView();
    appendKindRecord(0);
    if (g.nseqrank <= 0 || g.lastSeqStep == "ModelBack") return;
    g.lastSeqStep = "ModelBack";
    g.istat = storeSeqStep("ModelBack");
}

} // namespace

FModelDat::FModelDat() : forms::Form("FModelDat") {
    Caption("Form2");
    setGeometryTwips(0, 0, 6600, 5400);

    constexpr double left = 240, wide = 4440, high = 495, step = 600;
    Cmodelfull.Caption("draw model in the whole picture");
    Cmodelfull.Move(left, 240, wide, high);
    CModelMask.Caption("draw model in the selected area");
    CModelMask.Move(left, 240 + step, wide, high);
    CDatamModel.Caption("draw data - model  in the whole picture");
    CDatamModel.Move(left, 240 + 2 * step, wide, high);
    Cmoddatcol.Caption("data-model  colours");
    Cmoddatcol.Move(left + wide + 120, 240 + 2 * step, 1560, step + high);
    CModelmData.Caption("draw data - model  in the whole picture, weighted");
    CModelmData.Move(left, 240 + 3 * step, wide, high);
    CModelmdataMask.Caption("draw data - model in the selected area, weighted");
    CModelmdataMask.Move(left, 240 + 4 * step, wide, high);

    LMSD.Caption("model-data range =  ");
    LMSD.Alignment(forms::Label::Center);
    LMSD.Move(left, 3360, 2760, 255);
    TMSD.Text("2.");
    TMSD.Alignment(2);
    TMSD.Move(left + 2880, 3300, 840, 315);
    // "*DI" in the Symbol face: the labels of the forms layer show the face's glyphs, not its letters.
    Label1.Caption("∗ΔI");
    Label1.FontName("Symbol");
    Label1.Move(left + 3840, 3345, 720, 255);

    CbackToData.Caption("back to data");
    CbackToData.Move(left, 3960, 2760, high);
    BCancel.Caption("cancel");
    BCancel.Move(left + 2880, 3960, 1560, high);

    Cmodelfull.onClick = [this] { Cmodelfull_Click(); };
    CModelMask.onClick = [this] { CModelMask_Click(); };
    CDatamModel.onClick = [this] { CDatamModel_Click(); };
    CModelmData.onClick = [this] { CModelmData_Click(); };
    CModelmdataMask.onClick = [this] { CModelmdataMask_Click(); };
    Cmoddatcol.onClick = [this] { Cmoddatcol_Click(); };
    TMSD.onKeyPress = [this](int& key) { TMSD_KeyPress(key); };
    CbackToData.onClick = [this] { CbackToData_Click(); };
    BCancel.onClick = [this] { BCancel_Click(); };
}

void FModelDat::Form_Load() {
    LMSD.Caption(std::string("model - data range = ") + kPlusMinus);
    TMSD.Text("1");
    g.rangeMD = 1;
}

void FModelDat::takeRange() {
    const std::string text = TMSD.Text();
    std::optional<double> v = typedNumber(text);
    if (v && !(*v >= history::kMinModelRange && *v <= history::kMaxModelRange)) {
        forms::MsgBox("The model-data range must be a number from " + generalSingle(history::kMinModelRange) +
                      " to " + generalSingle(history::kMaxModelRange) + ":  " + text);
        v.reset();
    }
    if (v) {
        g.rangeMD = *v;
        return;
    }
    TMSD.Text(plainText(g.rangeMD));
}

void FModelDat::chooseKind(int16_t kind) {
    // Model and data are compared on corrected maps only.
    if (stopForUncorrectedData()) return;
    g.imodel = kind;
    takeRange();
    if (kind <= 2) {
        Hide();
        g.istat = drawBoth();
        appendKindRecord(kind);
    } else {
        g.istat = showModelView();
    }
    recordModelStep();
}

void FModelDat::Cmodelfull_Click() {
    chooseKind(1);
}
void FModelDat::CModelMask_Click() {
    chooseKind(2);
}
void FModelDat::CDatamModel_Click() {
    chooseKind(3);
}
void FModelDat::CModelmData_Click() {
    chooseKind(4);
}
void FModelDat::CModelmdataMask_Click() {
    chooseKind(5);
}

// The sign shows at the next drawing.
void FModelDat::Cmoddatcol_Click() {
    if (g.signMD == 1.0f) {
        g.signMD = -1.0f;
        g.MDlabel = "model - data";
    } else if (g.signMD == -1.0f) {
        g.signMD = 1.0f;
        g.MDlabel = "data - model";
    }
    Cmoddatcol.Caption(g.MDlabel + " colours");
}

void FModelDat::TMSD_KeyPress(int& key) {
    if (key == kEnter) takeRange();
}

void FModelDat::CbackToData_Click() {
    if (stopForUncorrectedData()) return;
    backToData();
}

void FModelDat::BCancel_Click() {
    Hide();
}

int16_t showModelView() {
    hideWindow();
    toModelPalette();
    g.lstat = drawBoth();
    appendModelRecord(history::modelRecord({g.imodel, g.rangeMD}));
    return 0;
}

int16_t showDataView() {
    g.imodel = 0;
    forms::form<Form3>().LModelData.Visible(false);
    hideWindow();
    g.Imin = g.IminSaved;
    g.Imax = g.ImaxSaved;
    if (!g.PalNameData.empty()) switchPalette(g.PalNameData, false);
    drawBoth();
    return 0;
}

int16_t replayModelRecord(const std::string& argumentLine, std::string* refusal) {
    if (const std::optional<std::string> why = history::modelLineRefusal(argumentLine)) {
        if (refusal)
            *refusal = *why;
        else
            log("The Model record is not played: " + *why + ": " + lineExcerpt(argumentLine));
        return 1;
    }
    const history::ModelRecord r = *history::parseModelLine(argumentLine);
    if (r.imodel == 0) {
        if (g.nseqrank > 0) g.istepSeq = 5;
        backToData();
        return 0;
    }
    // The window's load sets the range to 1: it runs before the record's values are taken.
    FModelDat& window = forms::form<FModelDat>();
    g.imodel = r.imodel;
    if (g.imodel == 3) {
        g.rangeMD = 1;
        window.LMSD.Caption(g.MDlabel);
    } else if (g.imodel > 3) {
        // An empty range is 1 (the record's reading gives it).
        g.rangeMD = r.rangeMD;
        window.LMSD.Caption(g.MDlabel + " range = " + kPlusMinus);
        window.TMSD.Text(plainText(g.rangeMD));
    }
    if (inModelPalette(g.imodel)) toModelPalette();
    g.lstat = drawBoth();
    // Recorded again as the window's button wrote it.
    if (g.imodel <= 2)
        appendKindRecord(g.imodel);
    else
        appendModelRecord(history::modelRecord({g.imodel, g.rangeMD}));
    recordModelStep();
    return 0;
}

int16_t playModelStep() {
    g.imodel = g.imodelSave;
    log(" ");
    log("In runsequence  call DrawMap    imodel=" + plainText(g.imodel) + " **************");
    if (inModelPalette(g.imodel)) toModelPalette();
    g.lstat = DRAWMAP();
    log("In runsequence *****   end of Model");
    return 0;
}

int16_t playModelBackStep() {
    return showDataView();
}
