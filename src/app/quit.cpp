#include "app/quit.h"

#include "app/logs.h"
#include "platform/forms/forms.h"
#include "platform/forms/program_end.h"
#include "platform/text_io.h"
#include "state/program_state.h"

int16_t quitprog() {
    g.istat = writeLog("quitprog");
    // The windows go in the order they were loaded; the start panel is among the first.
    forms::unloadAll();
    textio::closeAll();
    // Only this process ends; other programs of the same name are not touched.
    forms::endProgram();
    return 0;
}
