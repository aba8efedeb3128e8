#pragma once
// The data sources: their names, numbers, dimension and run-number digits, the source lists of both
// input forms, and the conversion of a chosen name into idsource (recorded in datv/IDSource.txt).

#include <cstdint>
#include <string>

namespace forms {
class ComboBox;
class CommandButton;
} // namespace forms
class Form3;

struct DataSource {
    int16_t id;
    const char* name;
    int16_t dimension; // 1 curves, 2 detector images
    int16_t digitsRun; // run-number digits of the batch input, 0 when the source fixes none
};

// The row of the source named exactly `name` (letter case and blanks count), nullptr when none.
// "MOKQ_(ORN)" is accepted as a second name of source 1.
const DataSource* findSource(const std::string& name);

// The dimension of the data of source `id`: 1 for the sources of curves, 2 for every other id (the read
// entry reads an id outside the table as a detector image too).
int16_t sourceDimension(int16_t id);

// SourceNames 0..14: the list names in source-number order, 15: a blank.
int16_t makeSourceNames();
// The classic form's lists (sources, calibration method, context source); hides its calibration row.
int16_t EnterDataInit0();
// The batch form's source list: SourceNames 0..16 (the names, a blank, an empty entry).
int16_t Enterdata3init0(forms::ComboBox& Datatype);
// LComboSource -> idsource, the dimension idimformat of that source, ybar; rewrites datv/IDSource.txt. The
// batch window keeps its own format and unit (it takes them from here when its list chooses): a choice of the
// classic input leaves them, and the batch's unit button, alone.
int16_t sourceIdOf();

// The workspace window as the input needs it before any data are shown: created when it does not
// exist yet, and then left hidden (the display of the data shows it).
Form3& workspaceUnshown();
