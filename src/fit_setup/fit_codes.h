#pragma once
// The fit-type codes from the fit-type text.

#include <string>

// "1_dimension", "2_dim._XY", "2_dim._polar" set ifitclass, ifitsub and idimfunc; any other text leaves
// them. ifonc is then 100 ifitclass + 10 ifitsub.
void setFitTypeCodes(const std::string& sFitType);
