#pragma once
// The parameter layouts of the models: how many parameters a model function has in each fit class and
// centring, and the name code of each. Pure tables, no windows.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace layouts {

constexpr int16_t kMaxParameters = 43;
constexpr int16_t kMaxSlots = 50;
constexpr int16_t kMaxDispersionSlot = 9; // distribution rows 1..9 of cdist/bdist

// The model's name in a fit class (1 one-dimensional, 2 two-dimensional XY, 3 polar); empty when none.
std::string_view modelName(int16_t ifitclass, int16_t model);
// Whether the catalogue offers the model in that class: it has a name, a formula and a layout.
bool isOffered(int16_t ifitclass, int16_t model);
// Number of catalogue entries of a class (15 one-dimensional, 41 two-dimensional).
int16_t entryCount(int16_t ifitclass);

struct Layout {
    int16_t count = 0;              // nptyp of the slot
    std::array<int16_t, 31> code{}; // code[1..count]: the name codes
    int16_t kdisp = 0;              // position of the size-distribution parameter, 0 none
};
enum class Refusal { None, CentredCoaxial, NotOffered };
struct LayoutResult {
    Layout layout;
    Refusal refusal = Refusal::None;
};
// The layout of a model; C centre parameters (idimfunc of them) when not centred, one more parameter
// at kdisp when the Dispersion box is ticked and the model admits a size distribution. The filter kind
// imask names the centre of some one-dimensional models.
LayoutResult layoutOf(int16_t ifitclass, int16_t model, bool notCentred, int16_t idimfunc, bool dispersion,
                      int16_t imask);

// The texts of the name codes 0..46 (sParName).
std::span<const std::string_view> parameterNames();
// What a parameter's value measures on the abscissa the model runs over, by its name code.
enum class Measure {
    None,     // no length: angles, exponents, intensities, ratios, factors, distribution widths, numbers
    Position, // a place on the abscissa (1 X0, 2 Y0, 3 ro): shown in A as the spacing 2 pi / Q
    Width,    // a width on the abscissa, a reciprocal length (5 width, 31 to 34 widthA to width_L, 41 r1,
              // 42 r2, 44 radius, 46 length): shown in A as the length 1 / Q
};
// The measure of a name code; None for a code outside the table.
Measure measureOf(int16_t code);
// Low and high bounds of a fitted centre coordinate v: v -+ max(0.7 |v|, 1 cell).
std::pair<double, double> centreBounds(double v);

// The message that refuses a function in slot `slot` (with a size distribution or not) when the model
// would then hold `total` parameters; empty when the tables have room for it.
std::string limitMessage(int slot, bool dispersion, int total);
// The message of a refused layout; empty for Refusal::None.
std::string refusalMessage(Refusal refusal);

// The description pictures of catalogue entry `entry` (model entry + 1) of a fit class, centred or not:
// paths under the program directory ("dat_func/..."), empty where the entry has none.
struct Pictures {
    std::string_view image2, image3;
};
Pictures picturesOf(int16_t ifitclass, bool notCentred, int entry);
// Whether the catalogue shows the description button of an entry.
bool hasDescriptionButton(int16_t ifitclass, bool notCentred, int entry);

} // namespace layouts
