#include "masking/model_abscissa.h"

#include "masking/abscissa_choices.h"
#include "state/program_state.h"

namespace {

struct Graph {
    int iiq = 1;
    int16_t kind = 1;
};

// The graph whose abscissa the model runs over: for a one-dimensional model over a regrouped curve the
// graph kept for it, or the graph shown until one is kept (and for a model still to be put).
Graph modelGraph(const ProgramState& s, bool newModel) {
    if (s.modelGraphLists != 0 && !newModel) return {s.modelGraphIiq, s.modelGraphKind};
    return {static_cast<int>(s.iiq), static_cast<int16_t>(s.iscalAbs)};
}

bool regroupedUnderOneDimensionalModel(const ProgramState& s) {
    return s.idimf == 2 && s.idimfunc == 1;
}

} // namespace

ModelAbscissa modelAbscissa(const ProgramState& s, bool newModel) {
    if (s.idimf == 1) return ModelAbscissa::Q;
    if (!regroupedUnderOneDimensionalModel(s)) return ModelAbscissa::Cells;
    const Graph m = modelGraph(s, newModel);
    if (m.kind != 1) return ModelAbscissa::Other;
    return m.iiq == 2 ? ModelAbscissa::Q : ModelAbscissa::Cells;
}

void forgetModelGraph(ProgramState& s) {
    s.modelGraphLists = 0;
}

std::string recordedModelGraph(const ProgramState& s) {
    if (!regroupedUnderOneDimensionalModel(s)) return "";
    const Graph m = modelGraph(s, false);
    return abscissaName(m.iiq, m.kind);
}

bool keepModelGraph(ProgramState& s, const std::string& name) {
    const AbscissaChoice* c = abscissaChoiceNamed(name);
    if (!c) return false;
    s.modelGraphIiq = c->iiq;
    s.modelGraphKind = c->iscalAbs;
    // Kept over the selection in force; the next regrouping under the model takes it on (a generation
    // of 0 stands for none kept).
    s.modelGraphLists = s.pixelListGen != 0 ? s.pixelListGen : 1;
    return true;
}

std::string modelAbscissaName(const ProgramState& s, bool newModel) {
    if (s.idimf == 1) return abscissaName(2, 1);
    if (!regroupedUnderOneDimensionalModel(s)) return abscissaName(1, 1);
    const Graph m = modelGraph(s, newModel);
    return abscissaName(m.iiq, m.kind);
}
