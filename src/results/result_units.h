#pragma once
// The units of the fit results display: which parameters a unit converts, the conversion from detector
// cells to the shown value and back, and the error of a shown value. Pure functions of the program's
// geometry (g.idimf, g.iiq, g.pil, g.ratioCellDist, g.centreXY); no windows.

#include <cstdint>
#include <optional>
#include <string>

namespace units {

inline constexpr const char* kCell = "cell unit";
inline constexpr const char* kInvA = "A-1 unit";
inline constexpr const char* kA = "A unit";
inline constexpr const char* kMicrometer = "micrometer";

// The unit after `unit` on the unit button: two-dimensional data go through all four, one-dimensional
// data alternate between "A-1 unit" and "A unit" once they have left "cell unit".
std::string nextUnit(const std::string& unit, int16_t idimf);

// Positions (1 X0, 2 Y0, 3 ro) and lengths (5 width, every code above 29) are converted; the rest never.
bool isPositionCode(int16_t code);
bool convertsCode(int16_t code);

// Decimals of the first parameter of a function in the unit.
int16_t firstPlaces(const std::string& unit);

// The value shown for a cell value of a parameter of name code `code`. Only two-dimensional data are
// converted; a Q of 0 shows as 0.
float toShown(float cell, int16_t code, const std::string& unit);
// The cell value whose shown value is `shown`: the exact inverse of toShown. A shown 0 in "A unit" or
// "micrometer" stands for Q = 0. Nothing when no cell value gives it (not finite, or a position whose Q
// lies beyond the reach of the wavelength).
std::optional<float> toCell(float shown, int16_t code, const std::string& unit);
// The error of the shown value: |toShown(x + error) - toShown(x)|, the absolute error carried through
// the conversion (not the relative error of the cell value).
float shownError(float cell, float error, int16_t code, const std::string& unit);

// The text of an error in the error column: `scaled` is the error in the unit and the scale of the row's
// end value, `exponent` the row's exponent text ("", "E-3", "E3", ...). Three decimals, more where they
// would not show two significant digits (a width error of 0.0003 micrometre, of 0.003E-3 Å-1); an error
// too small for ten decimals is written with its own exponent.
std::string errorText(double scaled, const std::string& exponent);

} // namespace units
