#pragma once
// Layout of the classic input form and the filling of its boxes from the per-file context table.

#include <cstdint>
#include <string>
#include <vector>

// Sizes and places every box once when the form loads, loads the set-up picture, hides every row.
int32_t PosiWindows0();
// Shows the rows of the chosen roles, stacks them under the column labels and places the action
// buttons under them; leaves ytopRows and dyRow for the read entry's binning button.
int32_t PosiWindows1();
// Copies the per-file context table (text twins, paths, Ecell) into the boxes of every row.
int16_t Enterdatainit();

class FEnterData;
namespace forms {
class TextBox;
}
// The boxes of every file row: reference, calibration, background, empty beam, then the 16 data rows,
// each row's file name first.
std::vector<forms::TextBox*> fileRowBoxes(FEnterData& f);
// The input has no file of the role of `slot` (1 reference, 2 calibration, 3 background): its flag, its
// path, the values of its slot and the boxes of its row are cleared and the row hidden, so that neither
// the reading step (which reads a role whose path is not empty) nor the correction (which takes a role
// whose transmission is not 0) uses the file it had.
void clearRole(FEnterData& f, int slot);

// The part of a path after its last '/', the whole path when it has none.
std::string shortName(const std::string& path);
