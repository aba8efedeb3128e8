#pragma once
// The map settings window: the scales, unit and grid switches of the colour map, its automatic colour
// scale, "map OK" (redraw and record), the rotation of one data file about the beam centre, a line of
// text on the graph, and, in its lower half, the panel of four rows that edits the transmissions of the
// data set or scales the intensities of data files 1 to 4.
//
// The window is created on first use and afterwards only shown and hidden; its close box destroys it,
// and the next use makes it again with its design captions.

#include <cstdint>
#include <optional>
#include <string>

#include "app/history.h"
#include "platform/forms/controls.h"

class FMenuMap : public forms::Form {
public:
    FMenuMap();

    // Map settings.
    forms::CommandButton CScalesMap{this, "CScalesMap"};
    forms::CommandButton CMapUnit{this, "CMapUnit"};
    forms::CommandButton CgridMap{this, "CgridMap"};
    forms::CommandButton CScales{this, "CScales"};
    forms::CommandButton CMapCancel{this, "CMapCancel"};
    forms::CommandButton CMapOK{this, "CMapOK"};
    forms::CommandButton CrotMap{this, "CrotMap"};
    forms::TextBox TrotNb{this, "TrotNb"};
    forms::Label Lrot{this, "Lrot"};
    forms::TextBox TrotDeg{this, "TrotDeg"};
    forms::Label Label1{this, "Label1"};
    forms::Label LTextonDraw{this, "LTextonDraw"};
    forms::TextBox MenuMapText{this, "MenuMapText"};

    // Transmission and scale panel.
    forms::Label LTsample{this, "LTsample"};
    forms::TextBox TTsample{this, "TTsample"};
    forms::VScrollBar Tscroll_sample{this, "Tscroll_sample"};
    forms::Label LTref{this, "LTref"};
    forms::TextBox TTref{this, "TTref"};
    forms::VScrollBar Tscroll_ref{this, "Tscroll_ref"};
    forms::Label LTcalibr{this, "LTcalibr"};
    forms::TextBox TTcalibr{this, "TTcalibr"};
    forms::VScrollBar Tscroll_calibr{this, "Tscroll_calibr"};
    forms::Label LTbackgr{this, "LTbackgr"};
    forms::TextBox TTbackgr{this, "TTbackgr"};
    forms::VScrollBar Tscroll_backgr{this, "Tscroll_backgr"};
    forms::CommandButton CtransScale{this, "CtransScale"};
    forms::CommandButton CrestoreScales{this, "CrestoreScales"};
    forms::CommandButton CtransOK{this, "CtransOK"};
    forms::CommandButton CtransCancel{this, "CtransCancel"};

    // Sets the bars' range and fills the panel for the current mode.
    void Form_Load() override;
    // The close box is a cancel: the switches go back to what the window found.
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    // Statuses of CMapOK_f.
    static constexpr int16_t kMapDrawn = 0;
    static constexpr int16_t kMapFailed = 1;  // the map drawing reported an error: nothing recorded
    static constexpr int16_t kMapRefused = 2; // the maps wait for their correction: nothing drawn or recorded

    // Applies the map settings: lays the panels out again, redraws the map and appends the
    // "MAPparameters" record to the history file (also while a history is replayed).
    int16_t CMapOK_f();

    void CScalesMap_Click();
    void CMapUnit_Click();
    void CgridMap_Click();
    void CScales_Click();
    void CMapOK_Click();
    void CMapCancel_Click();
    void CrotMap_Click();
    void MenuMapText_KeyPress(int& key);

    void CtransScale_Click();
    void CtransOK_Click();
    void CtransCancel_Click();
    void CrestoreScales_Click();
    // Rows 1 to 4 of the panel.
    void rowKeyPress(int row, int& key);
    void rowBarChange(int row);

    // Fills the panel for MenuMapMode: labels, boxes and bars.
    void fillPanel();

    // Puts a value on a row's bar. A value on the bar runs the bar's change step when the position
    // moves (so the value ends rounded to 0.01); a value off the bar only moves the bar to its end.
    void showOnBar(int row, float value);

    forms::Label& rowLabel(int row);
    forms::TextBox& rowBox(int row);
    forms::VScrollBar& rowBar(int row);

    // The scales, unit and grid switches as the window is opened, which "cancel" and the close box give
    // back: switched and not applied, they would show at the next drawing of the map without its record.
    void noteSwitchesFound();
    void giveSwitchesBack();

private:
    void keepInFront();
    bool barSetByValue_ = false; // a value off the bar is being shown: the change step keeps it
    struct Switches {
        int16_t scales = 0, unit = 0, grid = 0;
        std::string scalesCaption, unitCaption, gridCaption; // the buttons'
        std::string scalesWord, unitWord, gridWord;          // LCScalesMap, LCMapUnit, LCgridMap
    };
    std::optional<Switches> found_;
};

// "Menu" of the workspace window: shows the window (not modal), notes the switches it finds and presets
// the panel: the transmissions in "Transmissions" mode, the four factors reset to 1 in "Scales" mode.
void showMapMenu();

// The "MAPparameters" record of the map as it is: data source, intensity type, palette, the colour-scale
// limits (those of the difference map for map kind 3) written as numbers with their significant digits,
// and the three map-settings words.
history::MapParametersRecord currentMapParameters();

// Takes a "MAPparameters" record into the program: data-source list of the data input, intensity type,
// palette (loaded; an unreadable one is reported and the current palette kept), the two colour-scale
// boxes and limits, and the three switches with their captions and words. Draws nothing.
void applyMapParameters(const history::MapParametersRecord& r);

// The replay of a "MAPparameters" record: applies it, runs CMapOK_f (which records it again),
// hides the window, lays out and draws the map again and records the serial-run step when it worked.
// Returns the status of CMapOK_f, or 1 for a line of fewer than 8 fields (nothing changed).
int16_t replayMapParametersRecord(const std::string& argumentLine);
