#pragma once
// The model display window: what the colour map shows once a model is set up (the model, or the plain
// or weighted difference between data and model, over the whole image or the selected pixels), the
// sign of the difference and the range of the weighted maps; and the two switches of the whole map
// display, to the model palette and back to the data.

#include <cstdint>
#include <string>

#include "platform/forms/controls.h"

class FModelDat : public forms::Form {
public:
    FModelDat();

    forms::CommandButton Cmodelfull{this, "Cmodelfull"};
    forms::CommandButton CModelMask{this, "CModelMask"};
    forms::CommandButton CDatamModel{this, "CDatamModel"};
    forms::CommandButton Cmoddatcol{this, "Cmoddatcol"};
    forms::CommandButton CModelmData{this, "CModelmData"};
    forms::CommandButton CModelmdataMask{this, "CModelmdataMask"};
    forms::Label LMSD{this, "LMSD"};
    forms::TextBox TMSD{this, "TMSD"};
    forms::Label Label1{this, "Label1"};
    forms::CommandButton CbackToData{this, "CbackToData"};
    forms::CommandButton BCancel{this, "BCancel"};

    // The range starts at 1 with every load.
    void Form_Load() override;

    void Cmodelfull_Click();      // kind 1
    void CModelMask_Click();      // kind 2
    void CDatamModel_Click();     // kind 3
    void CModelmData_Click();     // kind 4
    void CModelmdataMask_Click(); // kind 5
    void Cmoddatcol_Click();
    void TMSD_KeyPress(int& key);
    void CbackToData_Click();
    void BCancel_Click();

private:
    void chooseKind(int16_t kind);
    // rangeMD from TMSD: a number above 0, or the range in force kept (message shown, box reset).
    void takeRange();
};

// The model view: the model palette "TK_25.pal" (the data palette's name kept when the data were shown),
// the colour bar, the map and the graph redrawn, and the record "Model" with the kind and the range.
// Returns 0.
int16_t showModelView();
// Back to the data: kind 0, the data palette, the data limits of the last data map, the map and the graph
// redrawn. Records nothing (the window's "back to data" records kind 0). Returns 0.
int16_t showDataView();

// The replay of a "Model" record: kind 0 goes back to the data as "back to data" does; another kind and
// the range come from its argument line, the palette is switched as the window did it (the model palette
// for every kind but 1 and 2, which keep theirs) and the map and the graph are redrawn. The record is
// written again as the window wrote it, and the serial-run step recorded while one is prepared. Returns
// 0, or 1 for a line that cannot be played (history::modelLineRefusal), which changes nothing: why goes
// into `refusal` when one is given, else into the debug log.
int16_t replayModelRecord(const std::string& argumentLine, std::string* refusal = nullptr);

// The serial-run steps: "Model" shows the kind last chosen as the window showed it; "ModelBack" is
// the data view. Return 0.
int16_t playModelStep();
int16_t playModelBackStep();
