#pragma once
// The filter window: type, symmetry, repeat count, the 24 coordinate boxes and the two switches, and
// the apply routine FCOK_f that every path re-applying the filter to the data goes through. The window
// is loaded once (its load reads datv/VRQfilter.txt) and afterwards only shown and hidden, so its boxes
// always hold the definition last shown, typed or applied.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "masking/filter.h"
#include "platform/forms/controls.h"

class FFilter : public forms::Form {
public:
    FFilter();

    forms::Frame FrFilter{this, "FrFilter"};
    forms::Label LDefinition{&FrFilter, "LDefinition"}; // "Definition by"
    forms::Label LMouse{&FrFilter, "LMouse"};
    forms::Label LKeyboard{&FrFilter, "LKeyboard"};
    forms::CommandButton C_hole{&FrFilter, "C_hole"};
    forms::Label LFilterType{&FrFilter, "LFilterType"};
    forms::ComboBox CFilter{&FrFilter, "CFilter"};
    forms::Label LSymmetry{&FrFilter, "LSymmetry"};
    forms::ComboBox CSymFilter{&FrFilter, "CSymFilter"};
    forms::CommandButton CQextension{&FrFilter, "CQextension"};
    forms::CommandButton CDtestdet{&FrFilter, "CDtestdet"};
    forms::Label LFilter1{&FrFilter, "LFilter1"};
    forms::Label LFilter2{&FrFilter, "LFilter2"};
    forms::Label Lfilter3{&FrFilter, "Lfilter3"};
    forms::Label Lfilter4{&FrFilter, "Lfilter4"};
    forms::ControlArray<forms::TextBox> Tfilter{&FrFilter, "Tfilter", {0,  1,  2,  3,  4,  5,  6,  7,
                                                                       8,  9,  10, 11, 12, 13, 14, 15,
                                                                       16, 17, 18, 19, 20, 21, 22, 23}};
    forms::Label LFilterR{&FrFilter, "LFilterR"};
    forms::TextBox TfilterR{&FrFilter, "TfilterR"};
    forms::CommandButton FCcancel{&FrFilter, "FCcancel"};
    forms::CommandButton Cset0{&FrFilter, "Cset0"};
    forms::CommandButton FCOK{&FrFilter, "FCOK"};

    // Fills the boxes from the stored definition (or from the record being replayed) and shows.
    void Form_Load() override;
    // The close box hides the window as Cancel does: it stays loaded with its boxes.
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    // Statuses of FCOK_f.
    static constexpr int16_t kApplied = 0;
    static constexpr int16_t kBadCoordinates = 1; // "There is a problem with the filter/mask coordinates..."
    static constexpr int16_t kInvalidText = 2;    // "There is an invalid character:  ..."
    static constexpr int16_t kMapFailed = 3;      // the map redraw refused the filter
    static constexpr int16_t kCurvesFailed = 4;   // the selected pixels or their curves could not be computed
    static constexpr int16_t kUncorrectedData = 5; // the maps in force wait for their correction

    // Applies what the window holds to the current data: validation, datv/VRQfilter.txt, the map, the
    // history records, the selected pixels and the curves. A definition refused (a bad character, a
    // number the filter cannot use) changes nothing: the filter applied before stays applied, and the
    // window keeps what it holds, to be mended.
    int16_t FCOK_f();
    // Whether the last FCOK_f refused the window's definition.
    bool refused() const { return refused_; }
    // OK: applies; a refused definition leaves the window up on the box to mend.
    void FCOK_Click();
    // After an apply by the user or the run viewer: curves again once a fit is set up, and the
    // serial-run step. Returns 0.
    int16_t FCOK2_f();

    void CFilter_Click();
    int16_t Csymfilter_f();
    int16_t Tfilter_f();
    void Tfilter_KeyPress(int index, int& key);
    void CDtestdet_Click();
    void CQextension_Click();
    void Cset0_Click();
    void C_hole_Click();
    // Cancel: the boxes get back what was applied last, and the window hides.
    void FCcancel_Click();

    // Puts a definition line into the window as the load does (lists excepted).
    void showDefinition(const std::string& line);
    // The window as its load fills it: the definition datv/VRQfilter.txt keeps, taken as the one applied.
    // Nothing is applied or shown.
    void showStoredDefinition();
    // The captions of the two switches from their values.
    void showSwitches();

private:
    void showHeadings(bool sector);

    // What was applied last (or loaded, before any apply): the window's texts, and the definition
    // variables that its handlers change before an apply.
    struct Applied {
        filter::Definition shown;
        // filterText, symText, repeatText, imask, isymfil, nrepeat
        std::tuple<std::string, std::string, std::string, int16_t, int16_t, int32_t> values;
        std::array<std::string, filter::kBoxes> coordText;
        // The first four coordinates as a loaded definition sets them before any apply.
        std::array<int32_t, 4> firstIXM{};
    };
    void keepApplied();
    void restoreAppliedValues();
    // Cancel's part: the window shows what was applied, and the variables follow.
    void showApplied();
    // A refused apply: the variables of the applied filter back, the window's own choice kept aside for
    // its next apply, the focus on the box (filter::kRepeatBox for the repeat count; none below that).
    int16_t refuse(int16_t status, int box);

    Applied applied_;
    std::optional<int16_t> windowMask_; // the type chosen in the window, while a refusal set it aside
    bool refused_ = false;
};

// The replay of a "Filter" record: shows the window, takes the definition from the record's argument
// line (every time, not only at the window's first load), applies it and records the serial-run step.
// Returns the status of FCOK_f.
int16_t replayFilterRecord(const std::string& argumentLine);
// The filter in force applied again as its record replays: the filter button, which takes the abscissa
// limits afresh, and OK, with the serial-run step of an apply the window takes. Returns the status of FCOK_f.
int16_t applyFilterAgain();
// The replay of a "Q_extension" record: the two switches from its argument line. Returns 0.
int16_t replayQExtensionRecord(const std::string& argumentLine);
