#include "app/program_reset.h"

#include "app/input_record.h"
#include "app/logs.h"
#include "app/replay.h"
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

    // The old state's arrays go before the new ones are made, which may then take their memory.
    { const ProgramState old = std::move(g); }
    g = ProgramState{};

    for (const StateBesideG& state : stateBesideG()) state.reset();
    wide_vectors::allow(true);
}

std::span<const StateBesideG> stateBesideG() {
    static constexpr StateBesideG kStates[] = {
        {"the input form's choice", chosen_files::resetState, chosen_files::stateKept},
        {"the input record awaiting its correction", InputRecord::reset, InputRecord::awaiting},
        {"the replay", resetReplayState, replayGoesOn},
        {"the curves", resetCurvesState, curvesStateKept},
        {"the khi2", resetKhi2State, khi2StateKept},
        {"the transmission sums", resetTransmissionState, transmissionStateKept},
    };
    return kStates;
}
