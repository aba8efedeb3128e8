#pragma once
// Holes: regions of the detector whose cells are taken out of every loaded sample map (set to 0, their
// values kept in the removed-pixel list for a restore). Up to 10 holes form a series; each new hole is
// applied with all earlier ones, then the map is redrawn and the filter applied again. The hole window
// takes the points typed in its boxes or clicked on the map; its state lives in the program state, not
// in the window, so closing the window ends nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/forms/controls.h"

class FHole : public forms::Form {
public:
    FHole();

    forms::CommandButton CRestRemPix{this, "CRestRemPix"};
    forms::CommandButton CRemPixC{this, "CRemPixC"};
    forms::CommandButton CRemPixM{this, "CRemPixM"};
    forms::Label LRempix0{this, "LRempix0"};
    forms::ComboBox ComboRemPix{this, "ComboRemPix", -1, forms::ComboBox::DropdownList};
    forms::Label LRemPix{this, "LRemPix"};
    forms::Label LRemPixX1{this, "LRemPixX1"};
    forms::TextBox TRemPixX1{this, "TRemPixX1"};
    forms::Label LRemPixY1{this, "LRemPixY1"};
    forms::TextBox TRemPixY1{this, "TRemPixY1"};
    forms::Label LRempixX2{this, "LRempixX2"};
    forms::TextBox TRemPixX2{this, "TRemPixX2"};
    forms::Label LRemPixY2{this, "LRemPixY2"};
    forms::TextBox TRemPixY2{this, "TRemPixY2"};
    // The third point of a typed ellipse (the end of its short axis).
    forms::Label LRemPixX3{this, "LRemPixX3"};
    forms::TextBox TRemPixX3{this, "TRemPixX3"};
    forms::Label LRemPixY3{this, "LRemPixY3"};
    forms::TextBox TRemPixY3{this, "TRemPixY3"};
    forms::CommandButton CRemPixOK{this, "CRemPixOK"};
    forms::CommandButton Ccancel{this, "Ccancel"};

    // The initial state: the restore and the two mode buttons only.
    void Form_Load() override;
    // As the workspace's "hole" button and the filter window's "Hole" button open the window: the
    // initial state, shown.
    void form_load();

    void CRestRemPix_Click();
    void CRemPixC_Click();
    void CRemPixM_Click();
    void ComboRemPix_Click();
    // OK, and Enter in a Y box: the typed point, while a typed hole waits for one.
    void CRemPixOK_Click();
    void TRemPixX_KeyPress(int point, int& key);
    void TRemPixY_KeyPress(int point, int& key);
    void Ccancel_Click();

    // The boxes of point p (1 to 3), and their labels with them.
    forms::TextBox& xBox(int p);
    forms::TextBox& yBox(int p);
    void showPair(int p, bool visible);
};

// Opens the next slot of the series for the shape (its list text), or the slot of a hole not completed,
// and prompts for its first point. A series of 10 holes takes no more: a message, and nothing changes.
void newHoleShape(const std::string& shape);
// Sets the shape code and point count of the current slot and prompts for point ipthole.
int32_t FHole_f();
// Takes the next point (typed or clicked) of the current hole; once the hole has all its points (or
// at once for a replayed hole or the "Go" button, bHoleGo 1), applies it to every loaded sample file,
// redraws, applies the filter again and records it. Returns 0 (1 when a typed point was refused).
int32_t CRemPixOK_f();
// The geometry and scan box of the current slot from its points, and its outline on file f's panel.
int32_t gmenuhol2(int16_t f);
// Applies every hole of the series to file f, or to files 1 to n when f is 0.
int32_t menuhol3(int16_t f, int32_t n);
// Puts every removed cell back and empties the series.
int32_t menuhole();
// The same without a word, the series' tables cleared whole, as the hole window's restore leaves them; the
// restore is recorded when there was a hole to undo, so that a replay empties the series there too.
// Nothing is redrawn: new data are corrected and filtered next.
void undoHoles();

// A click on the map while a mouse hole waits for a point: the cell (clamped to the detector) becomes
// the next point.
void holeMapClick(int16_t cellX, int16_t cellY);

// The replay of a "Hole" record: a restore line restores, a hole line (23 fields, the slot 1 to 10, at
// most 6 points) is applied; either is recorded again. Any other line is ignored with a debug line.
// Returns 0, or 1 for an ignored line.
int16_t replayHoleRecord(const std::string& line);
// The workspace's "Go": the hole (or restore) of datv/Hole.txt applied again and recorded in the
// history file; datv/Hole.txt is not rewritten.
int16_t holeGo();
// Whether the first hole is a rectangle or an oblique rectangle (the corners of the oblique_rectangle
// filter) whose cells the holes removed from the maps in memory: reading the files again gives them back
// and keeps the hole's corners.
bool firstHoleCellsRemoved();
// The workspace's "hole" and the filter window's "Hole" buttons.
void openHoleWindow();
// The name the hole window's shape list gives the shape code of a hole; "" for a code it does not list.
std::string holeShapeName(int16_t code);

namespace history {
struct HoleRecord;
}
// Why the hole of a "Hole" line removes no cell of a map of nx by ny cells because it lies beyond it
// (recorded on larger data); nothing for a hole that reaches the map, a restore line or no map.
std::optional<std::string> holeBeyondMap(const history::HoleRecord& r, int32_t nx, int32_t ny);
