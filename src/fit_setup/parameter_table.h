#pragma once
// Moves inside the fit parameter table that follow its rows: parameters opening or closing a place, and
// the slots of the global tilt and of the fitted centre, which stand after the model functions. Whether the
// table's model is one of the data in force.

#include <cstdint>

// Whether a model is set up on the data in force: the parameter table was built (a fit, a test, a replayed
// set-up) since these data were read. A model fitted to other data is no model of theirs: the curves, the
// stored groups and the results panel show none until it is set up on them.
bool modelOfDataInForce();
// Whether the fit figures (the khi2, the end values and their errors, the model's curves) are those of the
// data in force: a parameter table was built for them. The panel, the map read-out, final_matrix.txt, a
// capture and a serial run's table report a fit only then.
bool fitOfDataInForce();

// Parameters `at` .. `at` + `count` - 1 are new (MP counts them already): those from `at` on move `count`
// places down and the links follow them. A new parameter is fitted, free of sign, without link or bounds.
void insertParameters(int16_t at, int16_t count);
// Parameter `at` goes (MP no longer counts it): those after it move up one place; a link to it is dropped
// (the parameter then keeps its own value).
void removeParameter(int16_t at);

// Rows of the tilt (its slot nfunc + 1) and of the fitted centre (the last slot, nfuncx) that exist.
struct PseudoRows {
    int16_t tilt = 0, centre = 0;
    int16_t count() const { return static_cast<int16_t>(tilt + centre); }
};
PseudoRows pseudoRows();

// The tilt and centre slots move `by` slots (1 when a function slot is added before them, -1 when it is
// given back), with their counts and codes; nfuncx follows. Call it before nfunc changes.
void movePseudoSlots(int by);

// The beam-centre coordinates a centre fit takes with the filter `imask`: one (X with rectangle_H, Y with
// rectangle_V) or both; none without a filter. Each is named X0 (code 1) or Y0 (code 2).
struct CentreCoordinates {
    int16_t count = 0;
    int16_t code[2] = {0, 0};
};
CentreCoordinates centreCoordinates(int16_t imask);
// The start value of centre coordinate `code` (1 X, 2 Y): the beam centre of the first data file.
double centreStart(int16_t code);
