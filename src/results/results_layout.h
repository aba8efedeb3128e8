#pragma once
// Where each row and function-name label of the results table goes: lines and column sets, worked out
// from the model's counts alone so that the window routines only apply it.

#include <string>
#include <vector>

class Form3;
namespace forms {
class Label;
}

namespace resultslayout {

// Line L of a column set has its top at kHeaderTop + L x pitch; line 0 is the header line.
constexpr int kHeaderTop = 200;

struct Model {
    int npbck = 1;             // background rows of each data file
    int nfunc = 0;             // functions of each data file
    std::vector<int> slotRows; // parameters of label slot s at [s] (slot 0 unused)
    int blocks = 1;            // data files in the repeated-function mode, else 1
    bool reserveLine = false;  // a tilt or a centre fit is on: one line kept below the background
    bool tiltRow = false;      // the tilt row exists (it takes the kept line)
    int rows = 0;              // rows of the model (0 .. rows - 1)
    int lastRow = 43;          // highest row index that can exist
    int lastLabel = 50;        // highest label slot that can exist
    int lastLine = 9;          // lowest usable line of a column set
};

enum class Item { Row, Label, HiddenLabel };

struct Place {
    Item item;
    int index; // row k or label slot
    int line;  // 1 .. lastLine
    int set;   // column set from 0
    bool operator==(const Place&) const = default;
};

// Every row 0 .. rows - 1 within lastRow, in row order, and every label within lastLabel, each on a
// line of its own: background rows on lines 1 .., the kept line, then per function its label and its
// rows; a block that does not fit below goes to line 1 of the next set unless it is longer than a set;
// a row past the last line goes to line 1 of the next set. The background of each further data file
// starts a new set (its label slot is made but not shown). The tilt row takes the kept line; the rows
// after it (the fitted centre) follow the last row placed.
std::vector<Place> plan(const Model& m);

// Whether each column set of the plan shows the names of its rows. In the repeated-function mode the sets
// right after the first whose every row repeats a row of the first data file standing on the same line of
// the first set show none: the names on that line are theirs, and the further files' blocks keep to the
// room the window shows.
std::vector<bool> namedSets(const Model& m, const std::vector<Place>& places);

// The lowest usable line: rows must stay above min(10 pitches, frame height - row height), and at
// least line 1 is usable.
int lastLine(int pitch, int frameHeight, int rowHeight);

// The khi2 block's status line ("eval: " and the fit's status); empty when the panel shows none.
std::string statusCaption();

// The height in pixels the frame of `w` leaves the status, between the cycles line and the khi2 table whose
// last row ends the frame's last usable line.
int statusRoom(const Form3& w);

// The width in twips of the khi2 column of `w`, whose left edge is `left`: that of the context list, or as
// much more as the status needs to stay within its room, as far as the part of the frame the window shows has
// room beside the parameter table (and the real-space sketch that follows it).
double khi2Width(Form3& w, double left);

// The status as it fits `label` at its width within `room` pixels: whole, or its beginning cut at a blank
// with "…" ending it.
std::string fittedStatus(const forms::Label& label, const std::string& caption, int room);

} // namespace resultslayout
