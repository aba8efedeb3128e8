#include "state/program_state.h"

ProgramState g;
