#pragma once
// The start panel: the first window, whose Load is the program's start-up.

#include <string>

#include "platform/forms/controls.h"

class Form1 : public forms::Form {
public:
    Form1();

    // Beneath the frame, which covers them: no command of their own.
    forms::CommandButton ReadLog{this, "ReadLog"};
    forms::CommandButton BPrint{this, "BPrint"};
    forms::TextBox TestTxt{this, "TestTxt"};
    forms::Label LTest{this, "LTest"};
    forms::Menu ActionChoice{this, "ActionChoice", "&ActionChoice"};

    forms::Frame frame1{this, "frame1"};
    forms::CommandButton Cfastst{&frame1, "Cfastst"};
    forms::CommandButton FullSoft{&frame1, "FullSoft"};
    forms::CommandButton Fullsoft_void{&frame1, "Fullsoft_void"};
    forms::CommandButton FullSoft0{&frame1, "FullSoft0"};
    forms::CommandButton CfullRun_b{&frame1, "CfullRun_b"};
    forms::CommandButton ExecOldProcess{&frame1, "ExecOldProcess"};
    forms::CommandButton QOLMIR{&frame1, "QOLMIR"};
    forms::CommandButton QOLMIR2{&frame1, "QOLMIR2"};
    forms::CommandButton ExecDemo{&frame1, "ExecDemo"};
    forms::CommandButton CHelp1{&frame1, "CHelp1"};
    forms::CommandButton CUKflag{&frame1, "CUKflag"};
    forms::CommandButton CFrflag{&frame1, "CFrflag"};
    forms::CommandButton BFilter{&frame1, "BFilter"};
    forms::CommandButton Display{&frame1, "Display"};
    forms::TextBox Text1{&frame1, "Text1"};
    forms::Label Label1{&frame1, "Label1"};
    forms::Label Label2{&frame1, "Label2"};
    forms::Label LVersion{&frame1, "LVersion"};
    forms::Image Image0{&frame1, "Image0"};
    forms::Image Image1{&frame1, "Image1"};
    forms::Image Image2{&frame1, "Image2"};
    forms::Image Imagend{&frame1, "Imagend"};
    forms::PictureBox PictureCapt{&frame1, "PictureCapt"};
    forms::Timer TimerCapture{this, "TimerCapture"};
    forms::CommonDialog CommonDialog1{"CommonDialog1"};

    void Form_Load() override;
    void Form_KeyPress(int& key) override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void CfullRun_b_Click();
    void FullSoft0_Click();
    // Takes the picture of the workspace window that the capture button asked for (results/capture.cpp).
    void TimerCapture_Timer();

    // The replay of a history file, a fast start or a demonstration (app/replay.cpp).
    int16_t startafile();
    void ExecOldProcess_Click();
    // The other buttons of the panel (app/start_panel.cpp): the batch input, the fast start, the
    // demonstrations and the help picture.
    void FullSoft_Click();
    void Cfastst_Click();
    void ExecDemo_Click();
    void CHelp1_Click();
};

// The start panel's version label: "version: " with the version and its year.
std::string versionCaption();
