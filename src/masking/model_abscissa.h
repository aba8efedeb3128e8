#pragma once
// What a model's positions and widths are measured in: the abscissa the model runs over. A
// two-dimensional model runs over the detector's cells; a one-dimensional model over a curve read from a
// file over its abscissa as read (Q in A-1); a one-dimensional model over a regrouped detector curve over
// the abscissa of the graph it was first put over (cells along the filter element or Q, through that
// graph's abscissa transform).

#include <cstdint>
#include <string>

struct ProgramState;

enum class ModelAbscissa {
    Cells, // detector cells (a one-dimensional model: along the filter element)
    Q,     // the scattering vector in A-1
    Other, // a transform of either (Q*Q, 1/Q, ln(Q), ...): no length or Q can be given for its values
};

// `newModel`: the abscissa of a model still to be put (no function yet), which will run over the graph shown.
ModelAbscissa modelAbscissa(const ProgramState& s, bool newModel = false);
// Forgets the graph kept for the model: a new function list (its first function put) runs over the graph
// shown when it is put, not over the one kept for the model before it, in whose unit its values were.
void forgetModelGraph(ProgramState& s);
// The graph a one-dimensional model over a regrouped detector curve runs over, by its abscissa's name, as
// the fit block records it; empty for the other models, whose abscissa their data decide.
std::string recordedModelGraph(const ProgramState& s);
// A fit set-up read back: its one-dimensional model over a regrouped curve runs over the graph of that
// abscissa name, in whose unit its values were recorded, whatever graph is shown. False, and nothing
// changed, for a name that is no abscissa of the graph.
bool keepModelGraph(ProgramState& s, const std::string& name);
// The abscissa's name, as the graph settings name it ("cell_number", "Q", "Q*Q", "1/Q", "ln(Q)").
std::string modelAbscissaName(const ProgramState& s, bool newModel = false);
