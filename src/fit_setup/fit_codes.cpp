#include "fit_setup/fit_codes.h"

#include "state/program_state.h"

void setFitTypeCodes(const std::string& sFitType) {
    if (sFitType == "1_dimension") {
        g.ifitclass = 1;
        g.ifitsub = 0;
    } else if (sFitType == "2_dim._XY") {
        g.ifitclass = 2;
        g.ifitsub = 1;
    } else if (sFitType == "2_dim._polar") {
        g.ifitclass = 3;
        g.ifitsub = 3;
    }
    if (const std::optional<int16_t> dimension = fitTypeDimension(sFitType)) g.idimfunc = *dimension;
    g.ifonc = static_cast<int16_t>(100 * g.ifitclass + 10 * g.ifitsub);
}

std::optional<int16_t> fitTypeDimension(const std::string& sFitType) {
    if (sFitType == "1_dimension") return 1;
    if (sFitType == "2_dim._XY" || sFitType == "2_dim._polar") return 2;
    return std::nullopt;
}
