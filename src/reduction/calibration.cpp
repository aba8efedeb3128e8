#include "reduction/calibration.h"

#include <cmath>
#include <string>

#include "app/logs.h"
#include "formats/instrument_defaults.h"
#include "formats/read_entry.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "reduction/beam_catcher.h"
#include "state/program_state.h"

int16_t CALIBPREP() {
    g.calav = 1.0f;
    if (g.nnormt > 0) {
        g.calErrFactor = g.nnormt == 1 ? 1.0f : static_cast<float>(1.0 / g.ny + 1.0 / g.nx);
        g.lsuccess = PrepCorrLineColumn();
        if (g.lsuccess > 0) {
            // Without an average no correction makes sense: the chain stops here.
            forms::MsgBox("The calculated average is 0");
            return 1;
        }
    }

    // The geometry follows data file 1.
    takeFirstFileGeometry();
    const int32_t d1 = g.Nbc + 1;
    g.radBC = g.Centre(d1 + 40);

    if (g.iregs == 3) {
        g.iiq = 1;
        g.iregs = 2;
    }

    // The cell size stays the one the files were read with, as the read entry keeps it: the defaults file
    // gives the radius only.
    if (g.radBC == 0) {
        const InstrumentDefaults defaults = readInstrumentDefaults(g.CurrentDir + "datv/MKQradBC.txt");
        if (defaults.radBC) g.radBC = *defaults.radBC;
        for (int32_t k = 1; k <= g.ndlu; ++k) {
            g.Centre(g.Nbc + k + 40) = g.radBC;
            g.C_Centre(g.Nbc + k + 40) = plainText(g.radBC);
            noteGiven(static_cast<int16_t>(g.Nbc + k), ReadValue::Radius);
        }
        if (g.radBC == 0) g.radBC = defaultBeamCatcherRadius(g.nx);
    }

    PrepCorrBeamCatcher();
    return 0;
}

void takeFirstFileGeometry() {
    const int32_t d1 = g.Nbc + 1;
    g.geomPar(3) = g.Wav(d1);
    g.geomPar(6) = g.Dist(d1);
    g.geomPar(1) = g.binning * g.Ecell;
    g.geomPar(28) = g.Centre(d1);
    g.geomPar(29) = g.Centre(d1 + 20);
    g.centreXY.fill(0);
    g.centreXY(1) = g.Centre(d1);
    g.centreXY(2) = g.Centre(d1 + 20);

    // A zero wavelength or distance would give an infinity: the old values stay.
    if (g.geomPar(3) != 0)
        g.pil = 0.5 * g.pi4 / g.geomPar(3);
    else
        writeLog("CALIBPREP: wavelength of data file 1 is 0, pil unchanged");
    if (g.Dist(d1) != 0)
        g.ratioCellDist = static_cast<double>(g.binning * g.Ecell) / g.Dist(d1);
    else
        writeLog("CALIBPREP: distance of data file 1 is 0, ratioCellDist unchanged");
}
