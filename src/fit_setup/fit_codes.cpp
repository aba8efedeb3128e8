#include "fit_setup/fit_codes.h"

#include "state/program_state.h"

void setFitTypeCodes(const std::string& sFitType) {
    if (sFitType == "1_dimension") {
        g.ifitclass = 1;
        g.ifitsub = 0;
        g.idimfunc = 1;
    } else if (sFitType == "2_dim._XY") {
        g.ifitclass = 2;
        g.ifitsub = 1;
        g.idimfunc = 2;
    } else if (sFitType == "2_dim._polar") {
        g.ifitclass = 3;
        g.ifitsub = 3;
        g.idimfunc = 2;
    }
    g.ifonc = static_cast<int16_t>(100 * g.ifitclass + 10 * g.ifitsub);
}
