#include "masking/model_abscissa.h"

#include "state/program_state.h"

namespace {

struct Graph {
    int iiq = 1;
    int16_t kind = 1;
};

// The graph whose abscissa the model runs over: for a one-dimensional model over a regrouped curve the
// graph kept for it, or the graph shown until one is kept.
Graph modelGraph(const ProgramState& s) {
    if (s.modelGraphLists != 0) return {s.modelGraphIiq, s.modelGraphKind};
    return {static_cast<int>(s.iiq), static_cast<int16_t>(s.iscalAbs)};
}

bool regroupedUnderOneDimensionalModel(const ProgramState& s) {
    return s.idimf == 2 && s.idimfunc == 1;
}

} // namespace

ModelAbscissa modelAbscissa(const ProgramState& s) {
    if (s.idimf == 1) return ModelAbscissa::Q;
    if (!regroupedUnderOneDimensionalModel(s)) return ModelAbscissa::Cells;
    const Graph m = modelGraph(s);
    if (m.kind != 1) return ModelAbscissa::Other;
    return m.iiq == 2 ? ModelAbscissa::Q : ModelAbscissa::Cells;
}

void newModelGraph(ProgramState& s) {
    s.modelGraphLists = 0;
}

std::string modelAbscissaName(const ProgramState& s) {
    if (s.idimf == 1) return "Q";
    if (!regroupedUnderOneDimensionalModel(s)) return "cell_number";
    const Graph m = modelGraph(s);
    const std::string x = m.iiq == 2 ? "Q" : "cell_number";
    switch (m.kind) {
    case 1:
        return x;
    case 2:
        return x + "*" + x;
    case 3:
        return x + "^3";
    case 4:
        return x + "^4";
    case 5:
        return "1/" + x;
    case 6:
        return "|" + x + "|^p";
    case 7:
        return "ln(" + x + ")";
    default:
        return x;
    }
}
