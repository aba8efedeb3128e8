#pragma once
// The fit-type codes from the fit-type text.

#include <cstdint>
#include <optional>
#include <string>

// "1_dimension", "2_dim._XY", "2_dim._polar" set ifitclass, ifitsub and idimfunc; any other text leaves
// them. ifonc is then 100 ifitclass + 10 ifitsub.
void setFitTypeCodes(const std::string& sFitType);
// The dimension of the models of a fit type: 1 for "1_dimension", 2 for "2_dim._XY" and "2_dim._polar";
// nothing for any other text.
std::optional<int16_t> fitTypeDimension(const std::string& sFitType);
