#pragma once
// The one program-wide state object. Each subsystem declares the variables it produces in its own
// folder; a name declared by two subsystems does not compile. `g = ProgramState{}` gives a clean state
// (every number 0, every text empty, every array at its declared bounds), which VRQinit then fills
// with the fresh-start values. resetProgramState (app/program_reset.h) does it together with the state
// the subsystems keep beside `g`.

#include "app/app_state.h"
#include "fit/engine_extra_state.h"
#include "fit/fit_state.h"
#include "fit/model_2d_state.h"
#include "fit/model_state.h"
#include "fit_setup/fit_setup_state.h"
#include "formats/berlin_state.h"
#include "formats/formats_state.h"
#include "formats/image_formats_state.h"
#include "formats/lab_formats_state.h"
#include "formats/text_formats_state.h"
#include "graphics/axes_state.h"
#include "graphics/graph_state.h"
#include "graphics/graphics_state.h"
#include "graphics/map_layout_state.h"
#include "graphics/surfaces_state.h"
#include "input_batch/input_batch_state.h"
#include "input_classic/input_classic_state.h"
#include "masking/masking_state.h"
#include "reduction/reduction_state.h"
#include "results/results_state.h"
#include "workspace/workspace_state.h"

struct StateMembers : AppState,
                      FormatsState,
                      BerlinState,
                      ImageFormatsState,
                      TextFormatsState,
                      LabFormatsState,
                      ReductionState,
                      GraphicsState,
                      AxesState,
                      GraphState,
                      MapLayoutState,
                      SurfacesState,
                      InputClassicState,
                      MaskingState,
                      FitState,
                      ModelState,
                      EngineExtraState,
                      Model2DState,
                      FitSetupState,
                      ResultsState,
                      InputBatchState,
                      WorkspaceState {
    bool operator==(const StateMembers&) const = default;
};

// The state's copies, moves and fresh values are made in one place: inline, every unit that resets or saves
// the state would compile all of them again.
struct ProgramState : StateMembers {
    ProgramState();
    ProgramState(const ProgramState&);
    ProgramState(ProgramState&&);
    ProgramState& operator=(const ProgramState&);
    ProgramState& operator=(ProgramState&&);
    ~ProgramState();
};

extern ProgramState g;
