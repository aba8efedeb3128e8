/*
 * Describes the fit models as constant tables and answers questions about them: names, parameter
 * order, limits, refusals and help pictures. A model number indexes the name lists and the layout
 * tables directly, and a parameter code indexes the list of parameter names, so the position of a
 * row is its meaning. A layout is put together on request from one table row, the fit class and
 * the choices made for the function. The pictures use another index, the list entry, which is the
 * model number less one. Nothing here changes after the tables are built.
 */
#include "fit/model_layouts.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace layouts {

namespace {

// Indexed by model number, with a blank at 0. Numbers 12 to 15 exist as list positions but are not
// offered.
constexpr std::array<std::string_view, 16> kNames1D = {
    "",
    "gauss",
    "lorentz",
    "power_law",
    "sphere",
    "revolution_ellipsoid",
    "cylinder",
    "hollow_sphere",
    "spheric_shell_+_core",
    "Beaucage_1_level",
    "Beaucage_2_levels",
    "lorentz_ext1",
    "",
    "",
    "",
    "",
};

// A name does not make a model available: 18, 28, 29 and 30 are named here but have no row in
// table2D, so isOffered refuses them.
constexpr std::array<std::string_view, 42> kNames2D = {
    "",
    "2D_gauss",
    "2D_lorentz",
    "iso_power",
    "aniso_power",
    "sphere",
    "ellipsoid",
    "squared_gauss",
    "gauss_lorentz",
    "lorentz_gauss",
    "spheric_shell",
    "ellips_shell",
    "gen_cylinder",
    "coaxial_cyl",
    "segmented_cyl",
    "spheres_string",
    "aniso_power_4",
    "",
    "cyl_rhomb",
    "",
    "gen_ellipsoid",
    "ellipsoid_V",
    "ellipsoid_H",
    "ellipsoid_Vm",
    "ellipsoid_Vsh",
    "ellipsoid_var_d",
    "ellipsoid_mixed_R_L",
    "ellipsoid_bfly_A+",
    "gen_seg_cylinder",
    "Beaucage_1_level",
    "Beaucage_2_levels",
    "gauss_lorentz_ext1",
    "tilted_aniso_power",
    "tilted_ellipsoid",
    "iso_Guinier",
    "aniso_Guinier",
    "tilted_aniso_Guinier",
    "Guinier-Porod_1",
    "Guinier-Porod_2",
    "Guinier-Porod_3",
    "",
    "",
};

// Per name code 0 to 46: the parameter's name (sParName) and what its value measures. Codes 44..46 name the
// shape parameters of the one-dimensional ellipsoid and cylinder; 25 and 26, which older fit blocks may carry
// for them, keep neutral names.
struct ParameterCode {
    std::string_view name;
    Measure measure = Measure::None;
};
// The index is the code stored in the layouts, so a new code goes at the end: inserting one would
// shift every later code in the tables below. Codes 5 and 6 share the name "width", but only 5 is
// measured as a width; 6 serves as the second width of polar functions.
constexpr std::array<ParameterCode, 47> kParameterCodes = {{
    {""},
    {"X0", Measure::Position},
    {"Y0", Measure::Position},
    {"ro", Measure::Position},
    {"theta"},
    {"width", Measure::Width},
    {"width"},
    {"exponent"},
    {"centre"},
    {"background "},
    {"Intensity"},
    {"anisotropy"},
    {"tilt"},
    {"gauss_dist"},
    {"SchZim_dist"},
    {"log_n_dist"},
    {"square_dist"},
    {"triangle_dist"},
    {"LifSly_dist"},
    {"exp_w_dist"},
    {"1/r_w_dist"},
    {"0"},
    {"number"},
    {"0"},
    {"dens_ratio"},
    {"size_a"},
    {"size_b"},
    {""},
    {"angle_H"},
    {"angle_V"},
    {""},
    {"widthA", Measure::Width},
    {"widthB", Measure::Width},
    {"width_R", Measure::Width},
    {"width_L", Measure::Width},
    {"ratio_R"},
    {"ratio_L"},
    {"factor"},
    {"factor_R"},
    {"factor_L"},
    {"factor_RL"},
    {"r1", Measure::Width},
    {"r2", Measure::Width},
    {"alpha"},
    {"radius", Measure::Width},
    {"axial_ratio"},
    {"length", Measure::Width},
}};

// Derived at compile time from the list above, so names and measures cannot drift apart. It has
// static storage, which keeps the span given out by parameterNames valid.
constexpr std::array<std::string_view, kParameterCodes.size()> kParNames = [] {
    std::array<std::string_view, kParameterCodes.size()> n{};
    for (size_t code = 0; code < n.size(); ++code) n[code] = kParameterCodes[code].name;
    return n;
}();

// Where the centre parameters of a not-centred function take their names from.
enum class Centre { None, Filter, X0, XY, ByClass, XYinXYonly };

// One table row. K is one more than the length of each shape list the row fills in, since the
// intensity is not listed: layoutOf adds its code itself. Changing a list therefore means changing
// K, or the count and the codes disagree. A K of 0 marks a number without a model.
struct Entry {
    int16_t K = 0; // intensity + shape parameters
    bool dist = false;
    Centre centre = Centre::None;
    std::vector<int16_t> shapeXY;      // shape codes (class 1 and 2)
    std::vector<int16_t> shapePolar;   // class 3 when it differs (empty: as XY)
    std::vector<int16_t> shapeCentred; // centred, every class, when it differs (empty: as above)
};

// Row n belongs to model n, so the blank row 0 must stay, and the last row must match the limit of
// 11 in isOffered. The table is built at the first call and lives until the program ends, so
// pointers to its rows stay valid.
const std::vector<Entry>& table1D() {
    static const std::vector<Entry> t = {
        {},
        {2, true, Centre::Filter, {5}, {}, {}},
        {2, true, Centre::Filter, {5}, {}, {}},
        {2, false, Centre::Filter, {7}, {}, {}},
        {2, true, Centre::None, {5}, {}, {}},
        {3, true, Centre::X0, {44, 45}, {}, {}},
        {3, true, Centre::X0, {44, 46}, {}, {}},
        {3, true, Centre::None, {5, 5}, {}, {}},
        {4, true, Centre::None, {5, 5, 24}, {}, {}},
        {4, true, Centre::None, {21, 10, 7}, {}, {}},
        {8, true, Centre::None, {5, 10, 7, 10, 5, 10, 7}, {}, {}},
        {3, true, Centre::Filter, {5, 5}, {}, {}},
    };
    return t;
}

// The 42 rows start blank and only the models on offer are filled in; those left blank (0, 17 to
// 19, 28 to 30, 40 and 41) keep K at 0, which isOffered tests.
const std::vector<Entry>& table2D() {
    static const std::vector<Entry> t = [] {
        std::vector<Entry> e(42);
        // All three shape lists are needed here: a polar function that is not centred takes {5,
        // 6}, while a centred one takes {5, 5} in every class. Model 8 has no centred list, so its
        // centred polar form keeps {5, 6}.
        e[1] = {3, true, Centre::ByClass, {5, 5}, {5, 6}, {5, 5}};
        e[2] = e[1];
        e[3] = {2, false, Centre::ByClass, {7}, {}, {}};
        e[4] = {3, false, Centre::ByClass, {11, 7}, {}, {}};
        e[5] = {2, true, Centre::XY, {5}, {}, {}};
        e[6] = {3, true, Centre::XY, {5, 5}, {}, {}};
        e[7] = {3, true, Centre::ByClass, {5, 11}, {}, {}};
        e[8] = {3, true, Centre::ByClass, {5, 5}, {5, 6}, {}};
        e[9] = e[8];
        e[10] = {4, true, Centre::XY, {41, 42, 37}, {}, {}};
        e[11] = {5, true, Centre::XY, {3, 3, 0, 0}, {}, {}};
        e[12] = {5, true, Centre::None, {28, 29, 33, 34}, {}, {}};
        // The zeros leave the polar shape parameters without a name. They have to be spelled out,
        // because an empty polar list would mean the X-Y codes.
        e[13] = {7, true, Centre::XYinXYonly, {28, 29, 33, 33, 34, 35}, {0, 0, 0, 0, 0, 0}, {}};
        e[14] = {7, true, Centre::None, {28, 29, 33, 34, 35, 36}, {}, {}};
        e[15] = {6, true, Centre::None, {28, 29, 33, 34, 22}, {}, {}};
        e[16] = {3, false, Centre::ByClass, {11, 7}, {}, {}};
        e[20] = {5, true, Centre::None, {28, 29, 33, 34}, {}, {}};
        e[21] = {3, true, Centre::None, {33, 34}, {}, {}};
        e[22] = e[21];
        e[23] = {11, true, Centre::None, {33, 34, 10, 5, 10, 5, 10, 5, 10, 5}, {}, {}};
        e[24] = {7, true, Centre::None, {33, 34, 10, 5, 10, 5}, {}, {}};
        e[25] = {6, true, Centre::None, {33, 33, 34, 37, 37}, {}, {}};
        e[26] = {9, true, Centre::None, {33, 34, 38, 7, 39, 7, 40, 7}, {}, {}};
        e[27] = {10, true, Centre::None, {33, 34, 10, 5, 10, 5, 10, 5, 43}, {}, {}};
        e[31] = {4, true, Centre::ByClass, {5, 5, 5}, {5, 6, 5}, {}};
        e[32] = {4, false, Centre::ByClass, {11, 7, 4}, {}, {}};
        e[33] = {4, true, Centre::XY, {5, 5, 4}, {}, {}};
        e[34] = {2, true, Centre::ByClass, {5}, {}, {}};
        e[35] = {3, true, Centre::ByClass, {5, 5}, {5, 6}, {}};
        e[36] = {4, true, Centre::ByClass, {5, 5, 4}, {5, 6, 4}, {}};
        e[37] = {7, true, Centre::XY, {31, 32, 10, 7, 31, 32}, {}, {}};
        e[38] = {5, true, Centre::XY, {31, 32, 10, 7}, {}, {}};
        e[39] = {4, true, Centre::XY, {31, 32, 7}, {}, {}};
        return e;
    }();
    return t;
}

// The isOffered test also guards the index, so a null return covers both a number outside the
// table and a blank row.
const Entry* entryOf(int16_t ifitclass, int16_t model) {
    if (!isOffered(ifitclass, model)) return nullptr;
    const auto& t = ifitclass == 1 ? table1D() : table2D();
    return &t[model];
}

} // namespace

// Gives an empty name outside the list. It does not ask whether the model is offered, so a refused
// number can still have a name. Every class from 2 up shares the two-dimensional names.
std::string_view modelName(int16_t ifitclass, int16_t model) {
    if (ifitclass == 1) return model >= 1 && model < int(kNames1D.size()) ? kNames1D[model] : "";
    if (ifitclass >= 2) return model >= 1 && model < int(kNames2D.size()) ? kNames2D[model] : "";
    return "";
}

bool isOffered(int16_t ifitclass, int16_t model) {
    if (ifitclass == 1) return model >= 1 && model <= 11;
    // The range test must come first: the table has 42 rows, so 41 is the last valid index.
    if (ifitclass >= 2) return model >= 1 && model <= 41 && table2D()[model].K > 0;
    return false;
}

// The last index of the name lists, not the number of models on offer: a walk over 1 to this count
// still meets numbers that isOffered refuses.
int16_t entryCount(int16_t ifitclass) {
    return ifitclass == 1 ? 15 : 41;
}

// The order is intensity, centre, shape, then the size distribution. Take model 31 in class 3, not
// centred, idimfunc 2, with dispersion: K = 4 and C = 2 give a count of 7, the codes from position
// 1 are 10, 3, 4, 5, 6, 5, and kdisp is 7.
LayoutResult layoutOf(int16_t ifitclass, int16_t model, bool notCentred, int16_t idimfunc, bool dispersion,
                      int16_t imask) {
    LayoutResult r;
    const Entry* e = entryOf(ifitclass, model);
    if (e == nullptr) {
        r.refusal = Refusal::NotOffered;
        return r;
    }
    const bool polar = ifitclass >= 3;
    if (ifitclass >= 2 && model == 13 && !notCentred) {
        r.refusal = Refusal::CentredCoaxial;
        return r;
    }
    // A function that is not centred has one centre coordinate per dimension, and these push the
    // shape parameters back by C places.
    const int16_t C = notCentred ? idimfunc : 0;
    Layout& L = r.layout;
    L.count = static_cast<int16_t>(e->K + C + (e->dist && dispersion ? 1 : 0));
    L.code[1] = 10;
    // Centre codes at positions 2 .. C + 1.
    std::vector<int16_t> centre;
    switch (e->centre) {
    case Centre::None:
        break;
    case Centre::Filter:
        // The mask number serves directly as the name code: 1 to 4 give X0, Y0, ro and theta. A
        // negative mask gives the blank code 0, and 5 or more falls back to X0.
        centre = {static_cast<int16_t>(imask < 5 ? std::max<int16_t>(imask, 0) : 1)};
        break;
    case Centre::X0:
        centre = {1};
        break;
    case Centre::XY:
        centre = {1, 2};
        break;
    case Centre::ByClass:
        centre = polar ? std::vector<int16_t>{3, 4} : std::vector<int16_t>{1, 2};
        break;
    case Centre::XYinXYonly:
        if (!polar) centre = {1, 2};
        break;
    }
    // Bounded by both lengths. Where the model names no centre, the C positions still count as
    // parameters but get no code here.
    for (int k = 0; k < C && k < int(centre.size()); ++k) L.code[2 + k] = centre[k];
    const std::vector<int16_t>* shape = &e->shapeXY;
    if (polar && !e->shapePolar.empty()) shape = &e->shapePolar;
    // Tested after the polar list on purpose: for a centred polar function with both lists, the
    // centred one wins.
    if (!notCentred && !e->shapeCentred.empty()) shape = &e->shapeCentred;
    for (size_t k = 0; k < shape->size(); ++k) L.code[C + 2 + k] = (*shape)[k];
    // Set even when dispersion is off; the position then lies one past count, where the
    // distribution parameter would go.
    if (e->dist) L.kdisp = static_cast<int16_t>(e->K + C + 1); // its code stays 0 until a law is chosen
    return r;
}

std::span<const std::string_view> parameterNames() {
    return kParNames;
}

// Any code outside the list, negative ones included, measures nothing, so callers need no range
// check of their own.
Measure measureOf(int16_t code) {
    return code >= 0 && code < static_cast<int16_t>(kParameterCodes.size())
               ? kParameterCodes[static_cast<size_t>(code)].measure
               : Measure::None;
}

// Seventy percent of the value to each side, but at least 1, so that a centre at or near 0 still
// has room to move: 100 gives 30 to 170, 0.5 gives -0.5 to 1.5.
std::pair<double, double> centreBounds(double v) {
    const double d = std::max(0.7 * std::abs(v), 1.0);
    return {v - d, v + d};
}

// An empty string means the function fits. Only the first limit broken is reported, in the order
// slot, dispersion, total.
std::string limitMessage(int slot, bool dispersion, int total) {
    if (slot < 1 || slot > kMaxSlots)
        return "A model holds at most " + std::to_string(kMaxSlots) + " functions: function " +
               std::to_string(slot) + " is refused";
    if (dispersion && slot > kMaxDispersionSlot)
        return "A size distribution is possible for the functions 1 to " +
               std::to_string(kMaxDispersionSlot) + " only: untick Dispersion of function " +
               std::to_string(slot);
    if (total > kMaxParameters)
        return "This function would bring the model to " + std::to_string(total) + " parameters: at most " +
               std::to_string(kMaxParameters) + " are possible";
    return "";
}

std::string refusalMessage(Refusal refusal) {
    switch (refusal) {
    case Refusal::None:
        return "";
    case Refusal::CentredCoaxial:
        return "A centered function is meaningless";
    case Refusal::NotOffered:
        return "This model is not available for this fit type";
    }
    // Reached only for a value outside the enumeration. Without a default case, the compiler can
    // warn when a new refusal has no message.
    return "";
}

namespace {

// The entry is the model number less one: entry 0 is model 1 and entry 19 is model 20. Each pair
// holds the two pictures of a centred or a not-centred function, and an empty path stands for no
// picture.
struct PictureRow {
    int entry;
    std::string_view centred2, centred3, notCentred2, notCentred3;
};

// Entries 9, 10, 11 and 19 have pictures for the centred form only, the same four that
// hasDescriptionButton admits only when centred.
constexpr std::array<PictureRow, 20> kPicturesXY = {{
    {0, "dat_func/2DXY_Gauss.jpg", "dat_func/2DXY_param_GaussLor.jpg", "dat_func/2DXYC_Gauss.jpg",
     "dat_func/2DXYC_param_GaussLor.jpg"},
    {1, "dat_func/2DXY_Lorentz.jpg", "dat_func/2DXY_param_GaussLor.jpg", "dat_func/2DXYC_Lorentz.jpg",
     "dat_func/2DXYC_param_GaussLor.jpg"},
    {2, "dat_func/2DXY_power_law.jpg", "", "dat_func/2DXYC_power_law.jpg", ""},
    {3, "dat_func/2DXY_aniso_power_law.jpg", "", "dat_func/2DXYC_aniso_power_law.jpg", ""},
    {4, "dat_func/2DXY_sphere.jpg", "", "dat_func/2DXYC_sphere.jpg", ""},
    {5, "dat_func/2DXY_ellipsoid.jpg", "", "dat_func/2DXYC_ellipsoid.jpg", ""},
    {7, "dat_func/2DXY_Gauss-Lorentz.jpg", "dat_func/2DXY_param_GaussLor.jpg",
     "dat_func/2DXYC_Gauss-Lorentz.jpg", "dat_func/2DXYC_param_GaussLor.jpg"},
    {8, "dat_func/2DXY_Lorentz-Gauss.jpg", "dat_func/2DXY_param_GaussLor.jpg",
     "dat_func/2DXYC_Lorentz-Gauss.jpg", "dat_func/2DXYC_param_GaussLor.jpg"},
    {9, "dat_func/2DXY_spherical_shell.jpg", "", "", ""},
    {10, "dat_func/2DXY_ellipsoidal_shell.jpg", "", "", ""},
    {11, "dat_func/2DXY_general_cylinder.jpg", "dat_func/2XY_scattering_by_cylinder.jpg", "", ""},
    {19, "dat_func/2DXY_general_ellipsoid.jpg", "dat_func/2XY_scattering_by_ellipsoid.jpg", "", ""},
    {30, "dat_func/2DXY_Gauss-Lorentz+Lext.jpg", "", "dat_func/2DXYC_Gauss-Lorentz+Lext.jpg", ""},
    {31, "dat_func/2DXY_tilted_aniso_power.jpg", "", "dat_func/2DXYC_tilted_aniso_power.jpg", ""},
    {33, "dat_func/2DXY_iso_Guinier.jpg", "", "dat_func/2DXYC_iso_Guinier.jpg", ""},
    {34, "dat_func/2DXY_aniso_Guinier.jpg", "", "dat_func/2DXYC_aniso_Guinier.jpg", ""},
    {35, "dat_func/2DXY_tilted_aniso_Guinier.jpg", "", "dat_func/2DXYC_tilted_aniso_Guinier.jpg", ""},
    {36, "dat_func/2DXY_Guinier-Porod_1.jpg", "", "dat_func/2DXYC_Guinier-Porod_1.jpg", ""},
    {37, "dat_func/2DXY_Guinier-Porod_2.jpg", "", "dat_func/2DXYC_Guinier-Porod_2.jpg", ""},
    {38, "dat_func/2DXY_Guinier-Porod_3.jpg", "", "dat_func/2DXYC_Guinier-Porod_3.jpg", ""},
}};

constexpr std::array<PictureRow, 4> kPicturesPolar = {{
    {0, "dat_func/2DRT_Gauss.jpg", "dat_func/2DRT_param.jpg", "dat_func/2DRTC_Gauss.jpg",
     "dat_func/2DRTC_param.jpg"},
    {1, "dat_func/2DRT_Lorentz.jpg", "dat_func/2DRT_param.jpg", "dat_func/2DRTC_Lorentz.jpg",
     "dat_func/2DRTC_param.jpg"},
    {7, "dat_func/2DRT_Gauss-Lorentz.jpg", "dat_func/2DRT_param.jpg", "dat_func/2DRTC_Gauss-Lorentz.jpg",
     "dat_func/2DRTC_param.jpg"},
    {8, "dat_func/2DRT_Lorentz-Gauss.jpg", "dat_func/2DRT_param.jpg", "dat_func/2DRTC_Lorentz-Gauss.jpg",
     "dat_func/2DRTC_param.jpg"},
}};

} // namespace

Pictures picturesOf(int16_t ifitclass, bool notCentred, int entry) {
    // A generic lambda, since the two tables differ in length and so in type. An entry without a
    // row gives empty pictures.
    auto find = [&](const auto& rows) -> Pictures {
        for (const PictureRow& r : rows)
            if (r.entry == entry)
                return notCentred ? Pictures{r.notCentred2, r.notCentred3} : Pictures{r.centred2, r.centred3};
        return {};
    };
    if (ifitclass == 2) return find(kPicturesXY);
    if (ifitclass == 3) return find(kPicturesPolar);
    return {};
}

// The entries are written out here, not looked up in the picture tables, so adding a row there
// does not bring a button by itself. Entries 0 and 1 have one in every class; the others need
// class 2. Entry 9, for example, has a button when centred and none when not.
bool hasDescriptionButton(int16_t ifitclass, bool notCentred, int entry) {
    if (entry == 0 || entry == 1) return true;
    if (ifitclass != 2) return false;
    const bool common =
        (entry >= 2 && entry <= 5) || entry == 7 || entry == 8 || entry == 31 || (entry >= 33 && entry <= 38);
    if (notCentred) return common;
    return common || (entry >= 9 && entry <= 11) || entry == 19;
}

} // namespace layouts
