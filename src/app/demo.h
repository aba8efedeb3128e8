#pragma once
// The demonstration window, which replays one of the prepared treatments, and the help picture window.

#include <optional>
#include <string>
#include <string_view>

#include "app/kept_files.h"
#include "platform/forms/controls.h"

// What a demonstration would change of the user's settings, kept as it was before it: the files the program
// keeps them in, and the settings of the corrections that no file keeps (the input form shows them, and its
// load does not read them).
// putBack() gives them back, and closes the input form, whose next load shows the user's context.
class UsersSettings {
public:
    UsersSettings();
    void putBack() const;

private:
    KeptFiles files_;
    float tsmooth_, calThresh_, binning_, CadAv_, CadMon_;
    int16_t inormMonit_;
};

class Demo : public forms::Form {
public:
    Demo();

    forms::Label Label1{this, "Label1"};
    // Elements 0 and 1 are made with the window; the Load makes the others.
    forms::ControlArray<forms::CommandButton> CDemo{this, "CDemo", {0, 1}};

    void Form_Load() override;
    // Closed by its close box: no demonstration was chosen, and none is in force.
    void Form_Unload() override;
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

// What one explanation box may hold: rows of the box, and characters in a row before the box wraps.
struct ExplanationLimits {
    int lines = 0;
    int columns = 0;
};
// The limits on the screen in use.
ExplanationLimits explanationLimits();
// The bytes of an explanation file as its box shows them: characters only (bytes that are no valid UTF-8
// taken as 8-bit Latin-1 letters, control bytes left out, a tab as a blank), each line followed by a line
// feed and a carriage return, cut to the rows that `limits` allow. `goesOn` tells that the file holds more
// than `bytes`. When anything is left out, the last line says that the rest is in the file `name`.
std::string explanationText(std::string_view bytes, ExplanationLimits limits, const std::string& name,
                            bool goesOn = false);
// The box text of an explanation file named relative to the program directory, cut to the screen;
// nothing when the file cannot be read.
std::optional<std::string> demoExplanation(const std::string& relative);
