#pragma once
// The workspace window: the colour map, the graph, the banner and file table, the colour-scale boxes
// and the action buttons.

#include "platform/forms/controls.h"

class Form3 : public forms::Form {
public:
    Form3();

    // Banner and file-information table.
    forms::Label Lbanner{this, "Lbanner"};
    forms::ControlArray<forms::Label> Lwc1{this, "Lwc1", {0,  1,  2,  3,  4,  5,  6,  7,  8,
                                                          9,  10, 11, 12, 13, 14, 15, 16, 17,
                                                          18, 19, 20, 21, 22, 23, 24, 25}};
    forms::ControlArray<forms::TextBox> TWC1_12{this, "TWC1_12", {0}};
    forms::ControlArray<forms::TextBox> TWC1_13{this, "TWC1_13", {0}};
    forms::ControlArray<forms::TextBox> TWC1_14{this, "TWC1_14", {0}};

    // Results panel.
    forms::Frame ModelDescriptor{this, "ModelDescriptor"};
    forms::Frame Real_space{&ModelDescriptor, "Real_space"};
    forms::PictureBox Pct_RS{&Real_space, "Pct_RS"};
    forms::Label LFitTimer{this, "LFitTimer"};
    // Results table, in twips inside the panel: the context list, the khi2 block, the column headers
    // (element 1 for a second column set), and one element per parameter row and per function slot,
    // created when results show.
    forms::ControlArray<forms::Label> LMasktype{
        &ModelDescriptor, "LMasktype", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    forms::ControlArray<forms::Label> Lkhi2{&ModelDescriptor, "Lkhi2", {0, 1, 2, 3, 4, 5, 6}};
    forms::CommandButton CResultsUnit{&ModelDescriptor, "CResultsUnit"};
    forms::ControlArray<forms::Label> LRstartVal{&ModelDescriptor, "LRstartVal", {0, 1}};
    forms::ControlArray<forms::Label> LRendVal{&ModelDescriptor, "LRendVal", {0, 1}};
    forms::ControlArray<forms::Label> LRerrVal{&ModelDescriptor, "LRerrVal", {0, 1}};
    forms::ControlArray<forms::Label> LRpar{&ModelDescriptor, "LRpar", {0}};
    forms::ControlArray<forms::TextBox> TRvaluei{&ModelDescriptor, "TRvaluei", {0}};
    forms::ControlArray<forms::Label> LRvaluef{&ModelDescriptor, "LRvaluef", {0}};
    forms::ControlArray<forms::Label> LRvaluer{&ModelDescriptor, "LRvaluer", {0}};
    forms::ControlArray<forms::Label> LRFuncname{&ModelDescriptor, "LRFuncname", {0}};
    forms::ControlArray<forms::Label> LRFuncCofactor{&ModelDescriptor, "LRFuncCofactor", {0}};
    // The real-space sketch's controls, in pixels of its picture.
    forms::CommandButton CRS{&Pct_RS, "CRS"};
    forms::Label LscaleRS{&Pct_RS, "LscaleRS"};
    forms::TextBox TscaleRS{&Pct_RS, "TscaleRS"};
    forms::Label LRSscale{&Pct_RS, "LRSscale"};

    // The graph.
    forms::Frame Graph{this, "Graph"};
    forms::PictureBox PGraph{&Graph, "PGraph"};
    forms::Label Lbacksub{&PGraph, "Lbacksub"};
    forms::TextBox DrawText{&PGraph, "DrawText"};

    // The map, with the colour-scale column and the actions inside its picture.
    forms::ControlArray<forms::Frame> FramePct{this, "FramePct", {3}};
    forms::CommandButton CMenuMap{&FramePct[3], "CMenuMap"};
    forms::PictureBox pct{&FramePct[3], "pct"};
    forms::ComboBox CIntType{&pct, "CIntType"};
    forms::CommandButton CD_Palette{&pct, "CD_Palette"};
    forms::TextBox TPalName{&pct, "TPalName"};
    forms::Frame Fmax{&pct, "Fmax"};
    forms::TextBox Tamax2{&Fmax, "Tamax2"};
    forms::Label LXmax{&Fmax, "LXmax"};
    forms::Label LYMax{&Fmax, "LYMax"};
    forms::TextBox Tamin{&pct, "Tamin"};
    forms::Label LabelColScale{&pct, "LabelColScale"};
    forms::Label LModelData{&pct, "LModelData"};
    forms::Frame Frame2{&pct, "Frame2"};
    forms::CommandButton Bfilter{&Frame2, "Bfilter"};
    forms::CommandButton Cxystorg{&Frame2, "Cxystorg"};
    forms::Label LStorgSuffixa{&Frame2, "LStorgSuffixa"};
    forms::TextBox TStorgSuffixa{&Frame2, "TStorgSuffixa"};
    forms::CommandButton Cstorefile{&Frame2, "Cstorefile"};
    forms::CommandButton Cfit{&Frame2, "Cfit"};
    forms::CommandButton CFit2{&Frame2, "CFit2"};
    forms::CommandButton CHole{&Frame2, "CHole"};
    forms::CommandButton Chole2{&Frame2, "Chole2"};
    forms::CommandButton Cnext{&Frame2, "Cnext"};
    forms::CommandButton Cprevious{&Frame2, "Cprevious"};
    forms::CommandButton CotherFile{&Frame2, "CotherFile"};
    forms::TextBox TotherFile{&Frame2, "TotherFile"};
    forms::CommandButton CmodDat{&Frame2, "CmodDat"};
    forms::CommandButton Bimage{&Frame2, "Bimage"};
    forms::CommandButton Cclear{&Frame2, "Cclear"};
    forms::CommandButton Cseq{&Frame2, "Cseq"};
    forms::CommandButton CmdQuit{&Frame2, "CmdQuit"};
    forms::CommandButton CmdQuit_end{&Frame2, "CmdQuit_end"};

    forms::Timer TimerSeq{this, "TimerSeq"};
    forms::Timer TimerFit{this, "TimerFit"};
    forms::CommonDialog CommonDialog1{"CommonDialog1"};
    forms::PictureBox PictureCapture{this, "PictureCapture"};

    void Form_Load() override;
    void Form_Unload() override;

    // "mask/filter": shows the filter window.
    void Bfilter_Click();
    // "store_file": shows the store dialog, modeless.
    void Cstorefile_Click();
    // Storing the grouped curves: "store group" shows the suffix label and box in its place; a click on
    // the label, or Enter in the box (which stores in the ordinary mode), stores them.
    void Cxystorg_Click();
    void LStorgSuffixa_Click();
    void TStorgSuffixa_KeyPress(int& key);
    // "store group" and the suffix label and box share one row and take turns on it: the pair in the
    // button's place; the button back in place of the pair; the button offered where no suffix is being
    // typed (a suffix typed so far stays).
    void showStoreSuffix();
    void showStoreGroup();
    void offerStoreGroup();
    // "hole": the hole window in its initial state; "Go": the hole of datv/Hole.txt applied again.
    void CHole_Click();
    void Chole2_Click();

    // Read-outs of a click on the map picture (graphics/map_readout.cpp) and on the graph
    // (graphics/graph_readout.cpp); x and y in pixels of the picture. Every mouse button acts alike.
    void pct_MouseDown(int16_t button, int16_t shift, float x, float y);
    void PGraph_MouseDown(int16_t button, int16_t shift, float x, float y);
    // "Menu": shows the map settings window with its panel preset.
    void CMenuMap_Click();
    // "model": shows the model display window.
    void CmodDat_Click();

    // The colour-scale column: palette, intensity scale, limit boxes, "clear" (graphics/palette_choice.cpp).
    int16_t CD_Palette_f();
    void CD_Palette_Click();
    void CIntType_Click();
    void Tamax2_KeyPress(int& key);
    void Tamax2_DblClick();
    void Tamax2_Click();
    void Tamin_KeyPress(int& key);
    void Tamin_DblClick();
    void Tamin_Click();
    void Cclear_Click();

    // The fit command (workspace/fit_command.cpp; the set-up reader CFit_f in fit_setup/fit_readback.cpp).
    int16_t CFit_f();
    void Cfit_Click();
    void CFit2_Click();
    void TimerFit_Timer();
    // A click on a function name of the results table: the catalogue on that model.
    void LRFuncname_Click(int index);

    // The results panel (results/fit_results.cpp).
    int16_t Fitresults();
    // No fit of the data in force to show: the table's rows go, and the panel shows neither its first row
    // and headers nor the sketch.
    void noParameterTable();
    // Its table's geometry and run-time rows (results/results_layout.cpp).
    int16_t FitresultsInit();
    int16_t LoadFitresults();
    int16_t LoadFitresults_f(int16_t k);
    int16_t UnLoadFitresults();
    // The unit button and the start-value edit (results/units_window.cpp).
    void CResultsUnit_Click();
    void TRvaluei_KeyPress(int index, int& key);
    // The real-space sketch (results/real_space_window.cpp).
    int16_t fitresultsRS();
    void CRS_Click();
    void TscaleRS_KeyPress(int& key);
    int16_t RSmodeToggle();
    // Captures of the window with a line of results (results/capture.cpp).
    int16_t Bimage_f();
    int16_t Bimage2_f();
    void Bimage_Click();

    // The serial run's button and its step player (workspace/seq_player.cpp).
    void Cseq_Click();
    void TimerSeq_Timer();
    // Next, previous and another file of the data folder (workspace/navigation.cpp).
    void Cnext_Click();
    void Cprevious_Click();
    void CotherFile_Click();
    // The centre and ratio boxes of the file table, the quit buttons and Escape (workspace/commands.cpp).
    void TWC1_12_KeyPress(int index, int& key);
    void TWC1_13_KeyPress(int index, int& key);
    void TWC1_14_KeyPress(int index, int& key);
    void CmdQuit_Click();
    void CmdQuit_end_Click();
    void Form_KeyPress(int& key) override;
};
