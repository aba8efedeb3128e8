#pragma once
// The units of the fit results display: which parameters a unit converts, the conversion from detector
// cells to the shown value and back, and the error of a shown value. Pure functions of the program's
// geometry (g.idimf, g.idimfunc, g.iiq, g.imask, g.pil, g.ratioCellDist, g.centreXY) and of the abscissa the
// model runs over; no windows.

#include <cstdint>
#include <optional>
#include <string>

namespace units {

inline constexpr const char* kCell = "cell unit";
inline constexpr const char* kInvA = "A-1 unit";
inline constexpr const char* kA = "A unit";
inline constexpr const char* kMicrometer = "micrometer";

// The unit after `unit` on the unit button: two-dimensional data go through all four, one-dimensional
// data alternate between "A-1 unit" and "A unit" once they have left "cell unit"; a model over a
// transformed abscissa keeps the unit (no other can show its values).
std::string nextUnit(const std::string& unit, int16_t idimf);

// Whether a unit may show the value otherwise than the model holds it (a position or a width: the measure
// of its name code, layouts::measureOf).
bool convertsCode(int16_t code);

// Decimals of the first parameter of a function in the unit.
int16_t firstPlaces(const std::string& unit);

// A model holds its positions and widths in the unit of the abscissa it runs over (model_abscissa.h):
// detector cells, or Q in A-1 for a one-dimensional model over Q. A unit shows them converted: Q in
// "A-1 unit", lengths in "A unit" (a width as 1 / Q, a position as its spacing 2 pi / Q, on detector data
// and on curves read from files alike) and "micrometer" (widths in micrometres, positions in A), and cells
// in "cell unit" for detector data. A model over a transformed abscissa (ln(Q), Q*Q, ...) is shown as it
// holds its values, in every unit.

// The value shown for a model value of a parameter of name code `code`; a Q of 0 shows as 0.
float toShown(float value, int16_t code, const std::string& unit);
// The model value whose shown value is `shown`: the exact inverse of toShown. A shown 0 in "A unit" or
// "micrometer" stands for Q = 0. Nothing when no model value gives it (not finite, or a position whose Q
// lies beyond the reach of the wavelength, or no geometry to convert cells with).
std::optional<float> toModel(float shown, int16_t code, const std::string& unit);
// The error of the shown value: |toShown(x + error) - toShown(x)|, the absolute error carried through
// the conversion (not the relative error of the model value).
float shownError(float value, float error, int16_t code, const std::string& unit);
// Q in A-1 of a model value of a converted code; nothing for the other codes, for a model over a
// transformed abscissa, or without the geometry that turns cells into Q.
std::optional<double> qOfValue(float value, int16_t code);
// The unit button's caption: the unit, or for a model over a transformed abscissa the abscissa's own
// unit ("ln(Q) unit"), in which its values stay whatever the unit.
std::string buttonCaption(const std::string& unit);
// The unit in which a model holds its positions and widths, the fit window's values: "cell unit" over cells,
// "A-1 unit" over Q, the abscissa's own over a transform of either ("ln(Q) unit"). `newModel`: of a model
// still to be put, which will run over the graph shown.
std::string modelUnit(bool newModel = false);

// The text of an error in the error column: `scaled` is the error in the unit and the scale of the row's
// end value, `exponent` the row's exponent text ("", "E-3", "E3", ...). Three decimals, more where they
// would not show two significant digits (a width error of 0.0003 micrometre, of 0.003E-3 Å-1); an error
// too small for ten decimals, or too large for the column (1E+11 and more), is written with its own exponent.
std::string errorText(double scaled, const std::string& exponent);

} // namespace units
