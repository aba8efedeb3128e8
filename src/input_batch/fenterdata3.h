#pragma once
// The batch input window: the run table of up to 1000 ranks (samples, transmissions, corrected files),
// the correction roles with their files, the batch settings, the transmission calculation and the
// collective correction. The table itself lives in the program state (input_batch_state.h); the window
// shows about twenty rows of it.
//
// Where the handlers live: fenterdata3.cpp (design, load, layout, Escape), batch_buttons.cpp (role, rank
// and option buttons, lists), settings_boxes.cpp (settings boxes), enter_data3_ok.cpp (the settings
// record), name_input.cpp (dialog, first/last, command files), placing.cpp (placing pending names),
// cell_editing.cpp (typing in the cells), run_clicks.cpp
// (double clicks on names), run_table_file.cpp (the ".sto" file),
// table_scroll.cpp (scrolling and titles), run_table.cpp (rows), crank.cpp (loading selected ranks),
// batch_transmission.cpp (transmissions from the empty beam), batch_correction.cpp (the collective
// correction).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/numeric_text.h"
#include "platform/forms/controls.h"

class FEnterdata3 : public forms::Form {
public:
    FEnterdata3();

    // Rows of the three tables: 0..25 exist, 0..20 are used.
    static constexpr int kRows = 26;

    // ---- General controls above the frames.
    forms::CommandButton Csaveinput{this, "Csaveinput"}; // "Save input"
    forms::ComboBox Cwhere{this, "Cwhere", -1, forms::ComboBox::DropdownList};
    forms::Label LDatatype{this, "LDatatype"}; // "Data format"
    forms::ComboBox Datatype{this, "Datatype", -1, forms::ComboBox::DropdownList};
    forms::Label Lpath{this, "Lpath"}; // "path :"
    forms::TextBox Tpath{this, "Tpath"};
    forms::Label Ladvise{this, "Ladvise"};
    forms::CommandButton CdialogboxData{this, "CdialogboxData"}; // "input with dialog box"
    forms::Label Lor{this, "Lor"};                               // "or"
    forms::CommandButton Cinput{this, "Cinput"};                 // "input with  first file:"
    forms::TextBox Tfirstfile{this, "Tfirstfile"};
    forms::Label Llastfile{this, "Llastfile"}; // "last file:"
    forms::TextBox Tlastfile{this, "Tlastfile"};
    forms::Label Lprefix{this, "Lprefix"}; // "prefix:"
    forms::TextBox Tprefix{this, "Tprefix"};
    forms::Label Lsuffix{this, "Lsuffix"}; // "suffix:"
    forms::TextBox Tsuffix{this, "Tsuffix"};

    // ---- The three frames.
    forms::Frame FDatFiles{this, "FDatFiles"};             // "Data files"
    forms::Frame FTransFiles{this, "FTransFiles"};         // "Transmission files"
    forms::Frame FcorrectedFiles{this, "FcorrectedFiles"}; // "Corrected files"

    // ---- Settings area of "Data files".
    forms::Label LThresholds{&FDatFiles, "LThresholds"}; // "thresholds:  calibration"
    forms::TextBox Tcalibr{&FDatFiles, "Tcalibr"};
    forms::Label Lsmooth{&FDatFiles, "Lsmooth"}; // "smoothing"
    forms::TextBox Tsmooth{&FDatFiles, "Tsmooth"};
    forms::Label L1Dfiles{&FDatFiles, "L1Dfiles"}; // "1D files in:"
    forms::TextBox Tdir1DCorr{&FDatFiles, "Tdir1DCorr"};
    forms::Label LcalibrCorr{&FDatFiles, "LcalibrCorr"}; // "calibration correction:"
    forms::ComboBox CCalMethod{&FDatFiles, "CCalMethod", -1, forms::ComboBox::DropdownList};
    forms::Label L1DSuff{&FDatFiles, "L1DSuff"}; // "  with suffix:"
    forms::TextBox Tsuff1D{&FDatFiles, "Tsuff1D"};
    forms::Label LBC{&FDatFiles, "LBC"}; // "beam catcher:"
    forms::Label LXc{&FDatFiles, "LXc"}; // "Xc="
    forms::TextBox TXc{&FDatFiles, "TXc"};
    forms::Label LYc{&FDatFiles, "LYc"}; // "Yc="
    forms::TextBox TYc{&FDatFiles, "TYc"};
    forms::Label LBCr{&FDatFiles, "LBCr"}; // "r="
    forms::TextBox TBCr{&FDatFiles, "TBCr"};
    forms::Label LoutFormat{&FDatFiles, "LoutFormat"}; // "Output format"
    forms::ComboBox CoutFormat{&FDatFiles, "CoutFormat", -1, forms::ComboBox::DropdownList};
    forms::Label L1step{&FDatFiles, "L1step"}; // "step:"
    forms::TextBox T1step{&FDatFiles, "T1step"};
    forms::Label LWave{&FDatFiles, "LWave"}; // "wavelength="
    forms::TextBox Twave{&FDatFiles, "Twave"};
    forms::Label Ldist{&FDatFiles, "Ldist"}; // "distance="
    forms::TextBox Tdist{&FDatFiles, "Tdist"};
    forms::CommandButton BLunit{&FDatFiles, "BLunit"}; // "mm" / "m"
    forms::CommandButton CWnorm{&FDatFiles, "CWnorm"}; // "H2O normalisation on"
    forms::Label L2Dfiles{&FDatFiles, "L2Dfiles"};     // "2D files in:"
    forms::TextBox Tdir2DCorr{&FDatFiles, "Tdir2DCorr"};
    forms::CommandButton CwaterFactor{&FDatFiles, "CwaterFactor"}; // "Water factor"
    forms::Label L2Dsuff{&FDatFiles, "L2Dsuff"};                   // "  with suffix:"
    forms::TextBox Tsuff2D{&FDatFiles, "Tsuff2D"};
    forms::CommandButton CcalcCorr{&FDatFiles, "CcalcCorr"}; // "Calculate corrected files with"
    forms::CommandButton Cmorebuttons{this, "Cmorebuttons"}; // "MoreButtons"
    forms::CommandButton CShowRun{this, "CShowRun"};         // "Show and run"

    // ---- Correction roles of "Data files": button, five name boxes, transmission and thickness boxes.
    forms::Label L1transmission{&FDatFiles, "L1transmission"}; // "trans"
    forms::Label L1thickness{&FDatFiles, "L1thickness"};       // "thick"
    forms::HScrollBar HScroll1{&FDatFiles, "HScroll1"};        // scrolls the role lists
    forms::TextBox Tscroll{&FDatFiles, "Tscroll"};             // hidden: the scroll bar's value
    forms::CommandButton Csubstract{&FDatFiles, "Csubstract"}; // "Sample background"
    forms::ControlArray<forms::TextBox> Tsubstract{&FDatFiles, "Tsubstract", {0, 1, 2, 3, 4}};
    forms::TextBox TtransSubstract{&FDatFiles, "TtransSubstract"};
    forms::TextBox TthckSubstract{&FDatFiles, "TthckSubstract"};
    forms::CommandButton Ccalibrate{&FDatFiles, "Ccalibrate"}; // "Calibration (water)"
    forms::ControlArray<forms::TextBox> Tcalibrate{&FDatFiles, "Tcalibrate", {0, 1, 2, 3, 4}};
    forms::TextBox TtransCalibrate{&FDatFiles, "TtransCalibrate"};
    forms::TextBox TthckCalibrate{&FDatFiles, "TthckCalibrate"};
    forms::CommandButton Cbackground{&FDatFiles, "Cbackground"}; // "Water background EC"
    forms::ControlArray<forms::TextBox> Tbackground{&FDatFiles, "Tbackground", {0, 1, 2, 3, 4}};
    forms::TextBox TtransBackground{&FDatFiles, "TtransBackground"};
    forms::TextBox TthckBackground{&FDatFiles, "TthckBackground"};
    forms::CommandButton Ccadmium{&FDatFiles, "Ccadmium"}; // "Cadmium"
    forms::ControlArray<forms::TextBox> Tcadmium{&FDatFiles, "Tcadmium", {0, 1, 2, 3, 4}};

    // ---- Transmission calculation and the role transmission files ("Transmission files").
    forms::CommandButton CcalcTrans{&FTransFiles, "CcalcTrans"}; // "Calculate transmissions of"
    forms::ComboBox ComboCalcTrans{&FTransFiles, "ComboCalcTrans", -1, forms::ComboBox::DropdownList};
    forms::Label LcalcTrf{&FTransFiles, "LcalcTrf"}; // "from"
    forms::TextBox TcalcTrf{&FTransFiles, "TcalcTrf"};
    forms::Label LcalcTrt{&FTransFiles, "LcalcTrt"}; // "to"
    forms::TextBox TcalcTrt{&FTransFiles, "TcalcTrt"};
    forms::Label LsumArea{&FTransFiles, "LsumArea"}; // "summed area"
    forms::Label Lx1{&FTransFiles, "Lx1"};           // "X1="
    forms::TextBox TX1{&FTransFiles, "TX1"};
    forms::Label LX2{&FTransFiles, "LX2"}; // "X2="
    forms::TextBox TX2{&FTransFiles, "TX2"};
    forms::Label LY1{&FTransFiles, "LY1"}; // "Y1="
    forms::TextBox TY1{&FTransFiles, "TY1"};
    forms::Label LY2{&FTransFiles, "LY2"}; // "Y2="
    forms::TextBox TY2{&FTransFiles, "TY2"};
    forms::CommandButton C1transFile{&FTransFiles, "C1transFile"}; // "same trans files"
    forms::Label L1transFile{&FTransFiles, "L1transFile"};         // its state, "on" / "off"
    forms::CommandButton CTsubstract{&FTransFiles, "CTsubstract"};
    forms::ControlArray<forms::TextBox> TTsubstract{&FTransFiles, "TTsubstract", {0, 1, 2, 3, 4}};
    forms::CommandButton CTcalibrate{&FTransFiles, "CTcalibrate"};
    forms::ControlArray<forms::TextBox> TTcalibrate{&FTransFiles, "TTcalibrate", {0, 1, 2, 3, 4}};
    forms::CommandButton CTbackground{&FTransFiles, "CTbackground"};
    forms::ControlArray<forms::TextBox> TTbackground{&FTransFiles, "TTbackground", {0, 1, 2, 3, 4}};
    forms::CommandButton CemptyBeam{&FTransFiles, "CemptyBeam"}; // "Empty beam EB"
    forms::ControlArray<forms::TextBox> Temptybeam{
        &FTransFiles, "Temptybeam", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}};

    // ---- Table headers.
    forms::CommandButton Drank{&FDatFiles, "Drank"};           // "data rank"
    forms::Label Ltitle{&FDatFiles, "Ltitle"};                 // "title"
    forms::Label Lfilename{&FDatFiles, "Lfilename"};           // "filenames"
    forms::Label L2transmission{&FDatFiles, "L2transmission"}; // "trans"
    forms::Label L2thickness{&FDatFiles, "L2thickness"};       // "thick"
    forms::Label LrankT{&FTransFiles, "LrankT"};               // "rank"
    forms::Label LfilenameT{&FTransFiles, "LfilenameT"};       // "filenames"
    forms::Label LrankC{&FcorrectedFiles, "LrankC"};           // "rank"
    forms::Label LfilenameC{&FcorrectedFiles, "LfilenameC"};   // "Filename 2D"
    forms::Label LfilenameC1{&FcorrectedFiles, "LfilenameC1"}; // "Filename 1D"

    // ---- The tables: element 0 exists at design, rows 1..25 are loaded by the layout.
    forms::ControlArray<forms::CommandButton> Crank{&FDatFiles, "Crank", {0}};
    forms::ControlArray<forms::TextBox> Ttitle{&FDatFiles, "Ttitle", {0}};
    forms::ControlArray<forms::TextBox> Tfilename1{&FDatFiles, "Tfilename1", {0}};
    forms::ControlArray<forms::TextBox> Tfilename2{&FDatFiles, "Tfilename2", {0}};
    forms::ControlArray<forms::TextBox> Tfilename3{&FDatFiles, "Tfilename3", {0}};
    forms::ControlArray<forms::TextBox> Tfilename4{&FDatFiles, "Tfilename4", {0}};
    forms::ControlArray<forms::TextBox> Tfilename5{&FDatFiles, "Tfilename5", {0}};
    forms::ControlArray<forms::TextBox> Ttransmission{&FDatFiles, "Ttransmission", {0}};
    forms::ControlArray<forms::TextBox> TthckSample{&FDatFiles, "TthckSample", {0}};
    forms::ControlArray<forms::TextBox> TrCompar{&FDatFiles, "TrCompar", {0}}; // hidden
    forms::VScrollBar VScrollData{&FDatFiles, "VScrollData"};
    forms::ControlArray<forms::CommandButton> CrankT{&FTransFiles, "CrankT", {0}};
    forms::ControlArray<forms::TextBox> TFilename1T{&FTransFiles, "TFilename1T", {0}};
    forms::ControlArray<forms::TextBox> TFilename2T{&FTransFiles, "TFilename2T", {0}};
    forms::ControlArray<forms::TextBox> TFilename3T{&FTransFiles, "TFilename3T", {0}};
    forms::ControlArray<forms::TextBox> TFilename4T{&FTransFiles, "TFilename4T", {0}};
    forms::ControlArray<forms::TextBox> TFilename5T{&FTransFiles, "TFilename5T", {0}};
    forms::ControlArray<forms::CommandButton> CrankC{&FcorrectedFiles, "CrankC", {0}};
    forms::ControlArray<forms::TextBox> TfilenameC{&FcorrectedFiles, "TfilenameC", {0}};
    forms::ControlArray<forms::TextBox> TfilenameC1{&FcorrectedFiles, "TfilenameC1", {0}};
    forms::VScrollBar VScrollC{&FcorrectedFiles, "VScrollC"};

    forms::CommonDialog CommonDialog1{"CommonDialog1"};

    // The name boxes of copy c (1..5) of the sample and transmission tables.
    forms::ControlArray<forms::TextBox>& rawNameBoxes(int copy);
    forms::ControlArray<forms::TextBox>& transNameBoxes(int copy);

    // ---- fenterdata3.cpp: load, layout, keys.
    void Form_Load() override;
    int16_t Enterdata3init();
    void Form_KeyPress(int& key) override; // Escape ends the program
    // WaterFactor for EWav and the caption of CwaterFactor (the set-up and the wavelength box).
    void showWaterFactor();
    // The folder a folder box names (Tdir1DCorr, Tdir2DCorr) into `folder`, created under the program
    // directory when missing. A name that is not one plain folder name, or a folder that cannot be made,
    // gets a message; the box then shows `folder` again, unchanged. False when refused.
    bool takeOutputFolder(forms::TextBox& box, std::string& folder);

    // ---- batch_buttons.cpp: role, rank and option buttons, lists, action buttons.
    void Csubstract_Click();
    void Ccalibrate_Click();
    void Cbackground_Click();
    void Ccadmium_Click();
    void CTsubstract_Click();
    void CTcalibrate_Click();
    void CTbackground_Click();
    void CemptyBeam_Click();
    void Crank_Click(int row);  // rankClick(row)
    void CrankC_Click(int row); // rankClick(row)
    void CrankT_Click(int row);
    void Drank_Click();
    void CwaterFactor_Click();
    void CWnorm_Click();
    void C1transFile_Click();
    void BLunit_Click();
    void CoutFormat_Click();
    void Cwhere_Click();
    void Datatype_Click();
    // The format the "Data format" list shows becomes the batch's, its unit "mm" again; a name outside the
    // source table leaves the batch's as it was, and the list shows it again.
    void takeShownFormat();
    void ComboCalcTrans_Click();
    void CCalMethod_Click();
    void CdialogboxData_Click();
    void Cinput_Click();
    void Cmorebuttons_Click();
    void Csaveinput_Click();
    void CShowRun_Click();
    int16_t whiteRankButtons();
    int16_t showInputControls();
    // The rule of the eight role buttons: the role word, at most `limit` pending names, else `message`.
    void roleButton(const char* word, int16_t limit, const char* message);

    // ---- settings_boxes.cpp: Enter in the settings boxes.
    void Tfirstfile_KeyPress(int& key);
    void T1step_KeyPress(int& key);
    void Tcalibr_KeyPress(int& key);
    void Tsmooth_KeyPress(int& key);
    void Tdir1DCorr_KeyPress(int& key);
    void Tdir2DCorr_KeyPress(int& key);
    void TXc_KeyPress(int& key);
    void TYc_KeyPress(int& key);
    void TBCr_KeyPress(int& key);
    void Twave_KeyPress(int& key);
    void Tdist_KeyPress(int& key);
    void TX1_KeyPress(int& key);
    void TX2_KeyPress(int& key);
    void TY1_KeyPress(int& key);
    void TY2_KeyPress(int& key);
    // Enter in a corner of the summed area; `next` is the box that takes the focus (none for TY2).
    void summedAreaEnter(forms::TextBox& box, forms::TextBox* next);
    // The value a settings box holds, by the box's rule: a context value within its range (the distance in
    // millimetres, whatever unit the box is read in), the step a number not below 0 (empty: 0, the
    // regrouping chooses), the smoothing threshold and the corners of the summed area any single. Nothing
    // once the message that refuses the text, naming the box, is shown.
    std::optional<float> settingOfBox(const forms::TextBox& box);
    // Its check without the message box: the value, or the message that refuses the text.
    TypedNumber checkSetting(const forms::TextBox& box);
    // A value of a settings box taken as its Enter takes it: into the context, the 20 slots and the box's
    // settings file (for the wavelength also the water factor).
    void takeSetting(const forms::TextBox& box, float value);
    // Enter in a settings box: its value checked and taken.
    void settingEnter(forms::TextBox& box, int key);
    // The settings boxes the correction uses (but the calibration threshold), all read again as their Enter
    // reads them: the values that differ from the ones in force, typed without Enter, for takeSetting once
    // every other input is checked too. Nothing when a box is refused (its message names the box).
    using TypedSettings = std::vector<std::pair<const forms::TextBox*, float>>;
    std::optional<TypedSettings> typedSettings();

    // ---- enter_data3_ok.cpp: the batch context into the context files and the history.
    int16_t EnterData3OK_f();

    // ---- name_input.cpp: names by the dialog, by first and last number, from command files.
    int16_t inputDB();
    int16_t inputFirstLast();
    // The names the sample and transmission rows show into the run table, each padded to the width of
    // the data format (no control calls it).
    int16_t tableFromBoxes();

    // ---- placing.cpp: the pending names into the table or a role.
    int16_t inputdataE3();
    int16_t rankClick(int16_t row);

    // ---- cell_editing.cpp: Enter in the name, role and thickness boxes.
    void Tfilename_KeyPress(int copy, int row, int& key);  // copies 1..5 of the sample table
    void TFilenameT_KeyPress(int copy, int row, int& key); // transmission names 1..5
    void TfilenameC_KeyPress(int row, int& key);
    void TfilenameC1_KeyPress(int row, int& key);
    void Tsubstract_KeyPress(int box, int& key);
    void Tcalibrate_KeyPress(int box, int& key);
    void Tbackground_KeyPress(int box, int& key);
    void Tcadmium_KeyPress(int box, int& key);
    void TTsubstract_KeyPress(int box, int& key);
    void TTcalibrate_KeyPress(int box, int& key);
    void TTbackground_KeyPress(int box, int& key);
    void Temptybeam_KeyPress(int box, int& key);
    void TthckSample_KeyPress(int row, int& key);
    void Ttransmission_KeyPress(int row, int& key);
    void TthckSubstract_KeyPress(int& key);
    void TthckCalibrate_KeyPress(int& key);
    void TthckBackground_KeyPress(int& key);
    void HScroll1_Change();
    int16_t showTransControls();
    // Enter in a name box of the rank tables: kind "r", "t" (copy 1..5), "c" or "c1".
    void enterTableName(const std::string& kind, int copy, int row);
    // Enter in a role-list box (Tsubstract, Tcalibrate, Tbackground, Tcadmium).
    void enterRoleName(forms::ControlArray<forms::TextBox>& boxes, int box);
    // Enter in a box that holds its name itself (role transmission files, empty beam).
    void enterBoxName(forms::ControlArray<forms::TextBox>& boxes, int box);
    // Enter in a role thickness box; `slot` the role's slot of the per-file table.
    void enterRoleThickness(forms::TextBox& box, int slot);
    // The empty-beam button and the summed-area controls.
    void showSummedArea();
    // What the rows of the sample table show of their ranks' values as the user typed them, Enter or not: the
    // transmission and thickness texts of each rank shown. What the program wrote in a row stands for the
    // rank's value held. "Save input" and the correction take these in place of the values held.
    struct TypedRankValues {
        int32_t rank = 0;
        std::optional<std::string> transmission, thickness;
    };
    std::vector<TypedRankValues> typedRankValues();

    // ---- run_clicks.cpp: double clicks on names.
    void Tfilename_DblClick(int copy, int row);  // copies 1..5
    void TFilenameT_DblClick(int copy, int row); // transmission names 1..5
    void TfilenameC_DblClick(int row);
    void TfilenameC1_DblClick(int row);
    // A role box (Tsubstract, TTsubstract, ..., Temptybeam) double-clicked.
    void roleBox_DblClick(forms::ControlArray<forms::TextBox>& boxes, int box);
    int16_t ViewRun(int16_t row);

    // ---- run_table_file.cpp: the ".sto" file.
    int16_t trans_write(int16_t where);
    int16_t trans_read(const std::string& path);

    // ---- table_scroll.cpp: scrolling and titles.
    void VScrollData_Change();
    void VScrollC_Change();
    int16_t scrollRunTable();
    int16_t scrollCorrTable();
    int16_t readtitle_in_nc_sh(int32_t rank, int16_t column, int16_t row, const std::string& kind,
                               const std::string& show);
    // Row `row` of the sample and transmission tables made to show rank `rank`: the captions of its rank
    // buttons, its names and title, and, when its first name is there, its transmission and thickness as the
    // table holds them (showRankValues). The correction takes a row's text that differs from its rank's
    // value as typed, so no row may show another rank's values.
    void showRankInRow(int row, int32_t rank);
    void showRankValues(int row, int32_t rank);

    // ---- run_table.cpp: rows.
    int16_t showRankRow(int16_t row);
    int16_t showRankRowC(int16_t row);

    // ---- crank.cpp: the selected ranks into the data slots of the classic input. 1 when a file that it
    // reads could not be read (the reader said why), else 0.
    int16_t Crank_f();

    // ---- batch_transmission.cpp.
    void CcalcTrans_Click();
    int16_t sumTransArea(int16_t slot, int16_t last);
    int16_t showCorrControls();

    // ---- batch_correction.cpp.
    void CcalcCorr_Click();

private:
    // fenterdata3_wiring.cpp: every event of the window to its handler.
    void wireHandlers();
};
