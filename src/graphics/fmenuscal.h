#pragma once
// The graph settings window: axis limits, the abscissa and ordinate transforms, symbol size and line
// width, the font of the axis texts and five switches. Its OK (CScalOK_f) recomputes the curves,
// redraws the graph and records a "GRAPHparameters" step, which the replay and the serial run play back
// through the same methods.
//
// The window is made on first use and only hidden by OK and Cancel; its close box destroys it, and the
// next use makes it again from the settings in force (the lists' texts are kept in menuScalAbsText and
// menuScalOrdiText meanwhile).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/history.h"
#include "platform/forms/controls.h"

class FMenuScal : public forms::Form {
public:
    FMenuScal();
    ~FMenuScal() override;

    forms::Label LMenuscalX{this, "LMenuscalX"}; // "abscissa scale"
    forms::Label LMenuScalY{this, "LMenuScalY"}; // "ordinate scale"
    forms::Label LXmin{this, "LXmin"};
    forms::TextBox TxtXmin{this, "TxtXmin"};
    forms::Label LXmax{this, "LXmax"};
    forms::TextBox TxtXmax{this, "TxtXmax"};
    forms::Label LYMin{this, "LYMin"};
    forms::TextBox TxtYMin{this, "TxtYMin"};
    forms::Label LYMax{this, "LYMax"};
    forms::TextBox TxtYMax{this, "TxtYMax"};
    forms::ComboBox ComboScalAbs{this, "ComboScalAbs"};
    forms::ComboBox ComboScalOrdi{this, "ComboScalOrdi"};
    forms::Label LSymbWidth{this, "LSymbWidth"};
    forms::TextBox TSymbWidth{this, "TSymbWidth"};
    forms::Label LSymbSize{this, "LSymbSize"};
    forms::TextBox TSymbSize{this, "TSymbSize"};
    forms::Label LFontName{this, "LFontName"};
    forms::ComboBox ComboFontName{this, "ComboFontName"};
    forms::Label LFontStyle{this, "LFontStyle"};
    forms::ComboBox ComboFontStyle{this, "ComboFontStyle"};
    forms::Label LFontSize{this, "LFontSize"};
    forms::TextBox TFontSize{this, "TFontSize"};
    forms::CommandButton Cticks{this, "Cticks"};
    forms::CommandButton Cgrid{this, "Cgrid"};
    forms::CommandButton CErrorBars{this, "CErrorBars"};
    forms::CommandButton CBackSub{this, "CBackSub"};
    forms::CommandButton Cdetdraw{this, "Cdetdraw"};
    forms::CommandButton Cdefault{this, "Cdefault"}; // "default_scales", hidden
    forms::CommandButton CscaleCancel{this, "CscaleCancel"};
    forms::CommandButton CScalOK{this, "CScalOK"};

    void Form_Load() override;
    void Form_Unload() override;

    // Fills the two axis lists by position: a second call changes nothing. Returns 0.
    int16_t CombosInit();
    // Applies the abscissa list's text. Returns 0.
    int16_t comboScalAbs_f();
    // Applies the ordinate list's text, forcing the abscissa where the ordinate needs one, then the
    // abscissa. Returns 0.
    int16_t comboScalOrdi_f();
    // Takes the limits and the symbol and font boxes (each checked: a refused box keeps the window open
    // with nothing changed), recomputes the curves, redraws the graph, hides the window, shows the limits
    // drawn in the boxes and records the settings line. Returns 0, or kRefused when a box was refused.
    int16_t CScalOK_f();
    static constexpr int16_t kRefused = 1;

    // A recorded settings line put into the window and confirmed, as the replay (serial false) and the
    // serial run (serial true) do it. Returns the status of CScalOK_f, or kRefused for a line whose
    // limits or boxes the window refuses, which changes nothing: why goes into `refusal` when one is
    // given, else into a message.
    int16_t applyRecord(const history::GraphParametersRecord& r, bool serial, std::string* refusal = nullptr);

    // Event handlers.
    void TxtXmin_Click();
    void TxtXmax_Click();
    void TxtYMin_Click();
    void TxtYMax_Click();
    void TxtXmin_KeyPress(int& key);
    void TxtXmax_KeyPress(int& key);
    void TxtYMin_KeyPress(int& key);
    void TxtYMax_KeyPress(int& key);
    void TSymbSize_KeyPress(int& key);
    void TSymbWidth_KeyPress(int& key);
    void ComboScalAbs_Click();
    void ComboScalOrdi_Click();
    void ComboFontStyle_Click();
    void Cticks_Click();
    void Cgrid_Click();
    void CErrorBars_Click();
    void CBackSub_Click();
    void Cdetdraw_Click();
    void CScalOK_Click();
    void CscaleCancel_Click();

    // The settings the window shows, as the "GRAPHparameters" record holds them.
    history::GraphParametersRecord settingsRecord() const;
    // The switches' captions from their variables.
    void showSwitches();
    // Shows the limit, symbol and font controls, or hides them when the graph area itself was clicked.
    void showZoneControls();

    // The four limits in force in their boxes.
    void showLimits();
    // A limit shown in its box: the box shows `text` (the limit rounded, by default) and, while the text
    // is left as shown, stands for the limit itself.
    void showLimit(forms::TextBox& box, double v);
    void showLimit(forms::TextBox& box, double v, const std::string& text);
    // The number a limit box gives: the limit behind its text while it is left as shown, else the number
    // typed; nothing for a text that is no number (after the message when `tell`).
    std::optional<double> limitIn(const forms::TextBox& box, bool tell = true) const;
    // The symbol, font and list texts from the settings in force.
    void showSettings();
    // The font name list, written by position.
    void fillFontList();

private:
    // What the program last wrote into each limit box, and the limit it stands for; an edit of the box
    // forgets it.
    struct ShownLimit {
        std::string text;
        double value = 0;
        bool valid = false;
    };
    std::array<ShownLimit, 4> shownLimits_;
    ShownLimit& shownOf(const forms::TextBox& box);
    const ShownLimit& shownOf(const forms::TextBox& box) const;

    enum class Axis { Abscissa, Ordinate };
    void limitBoxClick(forms::TextBox& box, double& limit, Axis axis);
    // Which pairs of limits a replayed record brings: a pair the record's line could not give keeps the
    // limits in force.
    bool replayAbscissa_ = true, replayOrdinate_ = true;
    // Whether the ordinate limits of the record being replayed were typed by the user.
    bool replayTypedOrdinate_ = false;
};

// The graph settings opened from a settings zone of the graph ("ordinate", "abscissa" or "coordinates"):
// sets graphZone, shows the window preset with the axis names last drawn and the limits in force.
// Returns the status of CombosInit.
int16_t openGraphSettings(const std::string& zone);

// The settings of the first one-dimensional graph: the window shown with "Q" and "Intensity" chosen,
// then confirmed. Returns 0.
int16_t graphSettingsFirstLayout();

// The replay of a "GRAPHparameters" record: the window's boxes and lists from the record's line, then
// the two lists applied and OK; records the serial-run step. Returns 0, 1 for a line that is no record or
// that the window refuses (applyRecord), which changes nothing: why goes into `refusal` when one is
// given, else into a message.
int16_t replayGraphParamsRecord(const std::string& argumentLine, std::string* refusal = nullptr);

// The serial run's "GRAPHparameters" step: GraphParamSeq, then GraphParamSeq2, each when not empty,
// put into the window, applied, confirmed and drawn. Returns 0.
int16_t serialGraphParamsStep();

// A limit as its box shows it: its plain text, rounded to 2 decimals (halves to even) when its
// magnitude is above 0.01, with 7 significant digits otherwise.
std::string limitText(double v);
// A limit as the records hold it: the single float the graph took, with the significant digits (7 to 9)
// it takes to read back as that single, so that a replay checks the limits the user's OK checked.
std::string limitRecordText(double v);

// Sets the graph settings' abscissa choice: its list when the window is there, the text kept for it
// otherwise.
void setAbscissaChoice(const std::string& text);
