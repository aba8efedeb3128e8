// Every event of the batch window to its handler.

#include "input_batch/fenterdata3.h"

// Connects the controls of the batch window to the member functions that handle their events.
// wireHandlers stores a lambda in each control's event slot; the lambda holds the window's this
// pointer and forwards the event, adding a row, box or copy number where the handler needs one.
// The two lookup functions turn a copy number into the matching array of name boxes, so that one
// loop can wire the five raw and five transmission columns. Because the lambdas keep a bare this,
// the window must stay at its address for as long as its controls can raise events.
forms::ControlArray<forms::TextBox>& FEnterdata3::rawNameBoxes(int copy) {
    switch (copy) {
    case 1:
        return Tfilename1;
    case 2:
        return Tfilename2;
    case 3:
        return Tfilename3;
    case 4:
        return Tfilename4;
    // Takes 5 and also any number outside 1..5: 0 or 6 would silently give the fifth column, so
    // callers must keep to the range.
    default:
        return Tfilename5;
    }
}

// Uses the same numbering as rawNameBoxes, so one copy number picks the raw column and its
// transmission column together. It returns a reference: a handler assigned through it lands on the
// window's own array.
forms::ControlArray<forms::TextBox>& FEnterdata3::transNameBoxes(int copy) {
    switch (copy) {
    case 1:
        return TFilename1T;
    case 2:
        return TFilename2T;
    case 3:
        return TFilename3T;
    case 4:
        return TFilename4T;
    default:
        return TFilename5T;
    }
}

void FEnterdata3::wireHandlers() {
    // Buttons and lists.
    Csubstract.onClick = [this] { Csubstract_Click(); };
    Ccalibrate.onClick = [this] { Ccalibrate_Click(); };
    Cbackground.onClick = [this] { Cbackground_Click(); };
    Ccadmium.onClick = [this] { Ccadmium_Click(); };
    CTsubstract.onClick = [this] { CTsubstract_Click(); };
    CTcalibrate.onClick = [this] { CTcalibrate_Click(); };
    CTbackground.onClick = [this] { CTbackground_Click(); };
    CemptyBeam.onClick = [this] { CemptyBeam_Click(); };
    // These three are button columns with one button per table row, so the row clicked is passed
    // on.
    Crank.onClick = [this](int row) { Crank_Click(row); };
    CrankC.onClick = [this](int row) { CrankC_Click(row); };
    CrankT.onClick = [this](int row) { CrankT_Click(row); };
    Drank.onClick = [this] { Drank_Click(); };
    CwaterFactor.onClick = [this] { CwaterFactor_Click(); };
    CWnorm.onClick = [this] { CWnorm_Click(); };
    C1transFile.onClick = [this] { C1transFile_Click(); };
    BLunit.onClick = [this] { BLunit_Click(); };
    CoutFormat.onClick = [this] { CoutFormat_Click(); };
    Cwhere.onClick = [this] { Cwhere_Click(); };
    Datatype.onClick = [this] { Datatype_Click(); };
    ComboCalcTrans.onClick = [this] { ComboCalcTrans_Click(); };
    CCalMethod.onClick = [this] { CCalMethod_Click(); };
    CdialogboxData.onClick = [this] { CdialogboxData_Click(); };
    Cinput.onClick = [this] { Cinput_Click(); };
    Cmorebuttons.onClick = [this] { Cmorebuttons_Click(); };
    Csaveinput.onClick = [this] { Csaveinput_Click(); };
    CShowRun.onClick = [this] { CShowRun_Click(); };
    CcalcTrans.onClick = [this] { CcalcTrans_Click(); };
    CcalcCorr.onClick = [this] { CcalcCorr_Click(); };

    // Settings boxes.
    struct KeyBox {
        forms::TextBox& box;
        // Handlers listed below must have exactly this signature; the key goes by reference, so a
        // change the handler makes to it reaches the caller.
        void (FEnterdata3::*handler)(int&);
    };
    // The type is spelled out on the elements because a range-for cannot deduce a list from bare
    // nested braces.
    for (const KeyBox& k :
         {KeyBox{Tfirstfile, &FEnterdata3::Tfirstfile_KeyPress},
          KeyBox{T1step, &FEnterdata3::T1step_KeyPress}, KeyBox{Tcalibr, &FEnterdata3::Tcalibr_KeyPress},
          KeyBox{Tsmooth, &FEnterdata3::Tsmooth_KeyPress},
          KeyBox{Tdir1DCorr, &FEnterdata3::Tdir1DCorr_KeyPress},
          KeyBox{Tdir2DCorr, &FEnterdata3::Tdir2DCorr_KeyPress}, KeyBox{TXc, &FEnterdata3::TXc_KeyPress},
          KeyBox{TYc, &FEnterdata3::TYc_KeyPress}, KeyBox{TBCr, &FEnterdata3::TBCr_KeyPress},
          KeyBox{Twave, &FEnterdata3::Twave_KeyPress}, KeyBox{Tdist, &FEnterdata3::Tdist_KeyPress},
          KeyBox{TX1, &FEnterdata3::TX1_KeyPress}, KeyBox{TX2, &FEnterdata3::TX2_KeyPress},
          KeyBox{TY1, &FEnterdata3::TY1_KeyPress}, KeyBox{TY2, &FEnterdata3::TY2_KeyPress},
          KeyBox{TthckSubstract, &FEnterdata3::TthckSubstract_KeyPress},
          KeyBox{TthckCalibrate, &FEnterdata3::TthckCalibrate_KeyPress},
          KeyBox{TthckBackground, &FEnterdata3::TthckBackground_KeyPress}})
        k.box.onKeyPress = [this, h = k.handler](int& key) { (this->*h)(key); };

    // Role boxes.
    struct RoleBoxes {
        forms::ControlArray<forms::TextBox>& boxes;
        // The first argument is the index of the box within its array, the second the key.
        void (FEnterdata3::*handler)(int, int&);
    };
    for (const RoleBoxes& r : {RoleBoxes{Tsubstract, &FEnterdata3::Tsubstract_KeyPress},
                               RoleBoxes{Tcalibrate, &FEnterdata3::Tcalibrate_KeyPress},
                               RoleBoxes{Tbackground, &FEnterdata3::Tbackground_KeyPress},
                               RoleBoxes{Tcadmium, &FEnterdata3::Tcadmium_KeyPress},
                               RoleBoxes{TTsubstract, &FEnterdata3::TTsubstract_KeyPress},
                               RoleBoxes{TTcalibrate, &FEnterdata3::TTcalibrate_KeyPress},
                               RoleBoxes{TTbackground, &FEnterdata3::TTbackground_KeyPress},
                               RoleBoxes{Temptybeam, &FEnterdata3::Temptybeam_KeyPress}}) {
        // The handler pointer is copied into the lambda: r refers to an element of a temporary
        // list that is gone after the loop, long before a key is pressed.
        r.boxes.onKeyPress = [this, h = r.handler](int box, int& key) { (this->*h)(box, key); };
        // One double-click handler serves all the role arrays, so it is told which array was hit.
        // The stored pointer is to the window's member, not to the list element, and stays valid
        // after the loop.
        r.boxes.onDblClick = [this, boxes = &r.boxes](int box) { roleBox_DblClick(*boxes, box); };
    }
    HScroll1.onChange = [this] { HScroll1_Change(); };

    // Tables.
    for (int copy = 1; copy <= 5; ++copy) {
        // The copy number is captured by value, which fixes it per column: a key in row 12 of
        // Tfilename3 calls Tfilename_KeyPress(3, 12, key). A capture by reference would dangle
        // once the loop ends.
        rawNameBoxes(copy).onKeyPress = [this, copy](int row, int& key) {
            Tfilename_KeyPress(copy, row, key);
        };
        rawNameBoxes(copy).onDblClick = [this, copy](int row) { Tfilename_DblClick(copy, row); };
        transNameBoxes(copy).onKeyPress = [this, copy](int row, int& key) {
            TFilenameT_KeyPress(copy, row, key);
        };
        transNameBoxes(copy).onDblClick = [this, copy](int row) { TFilenameT_DblClick(copy, row); };
    }
    // Single columns without a copy number, so their handlers take the row alone.
    TfilenameC.onKeyPress = [this](int row, int& key) { TfilenameC_KeyPress(row, key); };
    TfilenameC1.onKeyPress = [this](int row, int& key) { TfilenameC1_KeyPress(row, key); };
    TfilenameC.onDblClick = [this](int row) { TfilenameC_DblClick(row); };
    TfilenameC1.onDblClick = [this](int row) { TfilenameC1_DblClick(row); };
    TthckSample.onKeyPress = [this](int row, int& key) { TthckSample_KeyPress(row, key); };
    Ttransmission.onKeyPress = [this](int row, int& key) { Ttransmission_KeyPress(row, key); };
    VScrollData.onChange = [this] { VScrollData_Change(); };
    VScrollC.onChange = [this] { VScrollC_Change(); };
}
