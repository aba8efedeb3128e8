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
// Whether the catalogue offers the model in that class.
bool isOffered(int16_t ifitclass, int16_t model);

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
LayoutResult layoutOf(int16_t ifitclass, int16_t model, bool notCentred, int16_t idimfunc, bool dispersion,
                      int16_t imask);

// The texts of the name codes 0..46 (sParName).
std::span<const std::string_view> parameterNames();
// Low and high bounds of a fitted centre coordinate v.
std::pair<double, double> centreBounds(double v);

} // namespace layouts
