#pragma once
// The demonstration window, which replays one of the prepared treatments, and the help picture window.

#include <string>

#include "platform/forms/controls.h"

class Demo : public forms::Form {
public:
    Demo();

    forms::Label Label1{this, "Label1"};
    // Elements 0 and 1 are made with the window; the Load makes the others.
    forms::ControlArray<forms::CommandButton> CDemo{this, "CDemo", {0, 1}};

    void Form_Load() override;
    // Starts demonstration index + 1.
    void CDemo_Click(int index);
};

class FHelp1 : public forms::Form {
public:
    FHelp1();

    forms::Image ImageHelp1{this, "ImageHelp1"};
    forms::CommandButton CHelp1cancel{this, "CHelp1cancel"};

    void CHelp1cancel_Click();
};

// The four caption lines of demonstration button `index` (0 to 7), joined as the button shows them.
std::string demoCaption(int index);
// The help picture that the start panel's "?" button shows, relative to the program directory.
inline constexpr const char* kHelpPicture = "datv/help1.png";
