// The batch context into the context files, and the "EnterData" block of the history.

#include "app/history.h"
#include "app/logs.h"
#include "input_batch/fenterdata3.h"
#include "input_classic/enter_data_ok.h"
#include "input_classic/options.h"
#include "state/program_state.h"

int16_t FEnterdata3::EnterData3OK_f() {
    logLine("EnterData3OK_f starts");
    writeSettingLine("datv/CWavDist.txt", g.LCWavDist);
    writeCsmooth();
    writeSettingLine("datv/CalMeth.txt", g.LCCalMeth);
    writeMKQWavDist();
    writeMKQcentre();
    const int first = g.Nbc + 1;
    g.ECentreX = g.Centre(first);
    g.ECentreY = g.Centre(first + 20);
    writeMKQradBC();
    writeIDSource();
    g.idsourceInForce = g.idsource;
    // The batch's context, not that of a classic input validated before, says whether its data can be drawn.
    g.iContextOK = contextUsable() ? 1 : 0;

    // Recorded in a fresh run or a replay, not in a fast start (nor in a demonstration, whose records the
    // history's writers leave out). Each block is appended with its own keyword (unless the history still
    // ends with the start-up's) and each file is closed again at once.
    if (g.iOldProcess < 3) {
        // The batch records no cadmium context and no multiplier.
        history::EnterDataRecord record = contextRecord(Datatype.Text());
        history::EnterDataConfiguration& c = record.configuration;
        c.Fw = 1;
        c.CadAv = 0;
        c.CadMon = 0;
        record.newRun = true;
        writeEnterDataBlock(record);
    }
    return 0;
}
