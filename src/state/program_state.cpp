#include "state/program_state.h"

// Every member from its declared initial value, or zero: what `ProgramState{}` gave as an aggregate.
ProgramState::ProgramState() : StateMembers{} {}
ProgramState::ProgramState(const ProgramState&) = default;
ProgramState::ProgramState(ProgramState&&) = default;
ProgramState& ProgramState::operator=(const ProgramState&) = default;
ProgramState& ProgramState::operator=(ProgramState&&) = default;
ProgramState::~ProgramState() = default;

ProgramState g;
