#include "app/program_reset.h"

#include "app/logs.h"
#include "app/replay.h"
#include "fit/khi2.h"
#include "input_batch/batch_transmission.h"
#include "input_classic/chosen_files.h"
#include "masking/curves.h"
#include "platform/bridges/fits_bridge.h"
#include "platform/bridges/tiff_bridge.h"
#include "platform/forms/forms.h"
#include "platform/forms/held_messages.h"
#include "platform/forms/program_end.h"
#include "platform/text_io.h"
#include "reduction/wide_vectors.h"
#include "state/program_state.h"

void resetProgramState() {
    // The windows first: their Unload handlers still read and write the state.
    forms::unloadAll();
    forms::collectUnloaded();
    forms::resetHeldMessages();
    forms::resetProgramEnd();
    textio::closeAll();
    qfits_close_all();
    qTIFFCloseAll();
    closeDebugLog();

    g = ProgramState{};

    chosen_files::resetState();
    resetReplayState();
    resetCurvesState();
    resetKhi2State();
    resetTransmissionState();
    wide_vectors::allow(true);
}
