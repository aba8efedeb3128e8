// The selected ranks of the batch into the data dataSlots of the classic input.

#include <algorithm>

#include "app/logs.h"
#include "formats/read_entry.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/frun.h"
#include "input_batch/run_table.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

void log(const std::string& text) {
    g.istat = writeLog(text);
}

// The last read failed: the reader said why.
bool unread() {
    if (g.istat != 10 && g.istat != 11) return false;
    log("Crank_f stops: a file of the selection cannot be read");
    return true;
}

// The file just read into block m of the sample stack, counts below 0 as 0. A block beyond the stack is
// left to the reading step, which refuses such a set.
void stackRawFile(int m) {
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(g.nx) * g.ny, g.buffer.ubound());
    const int64_t base = static_cast<int64_t>(m - 1) * g.inxny;
    if (n <= 0 || base + n > g.SampleInt.ubound()) return;
    for (int64_t ll = 1; ll <= n; ++ll) {
        const float v = g.buffer(static_cast<int32_t>(ll));
        g.SampleInt(static_cast<int32_t>(base + ll)) = v > 0 ? v : 0.0f;
    }
}

template <class Set> void setRow(forms::ControlArray<forms::TextBox>& boxes, int row, Set value) {
    forms::quietly(boxes, row, [&](forms::TextBox& b) { b.Text(value); });
}

} // namespace

int16_t FEnterdata3::Crank_f() {
    g.iRefFile = g.iCalFile = g.iBckFile = 0;
    if (g.iCrun1 == 0 && g.iCrun11 == 0 && g.iCrun16 == 0) {
        // No run mode: the names just picked go to the corrected-file column after the last selected rank.
        g.sWhere = "corr_data";
        const int32_t last = g.nselRank >= 1 && g.nselRank <= g.selRank.ubound() ? g.selRank(g.nselRank) : 0;
        g.rankcur = static_cast<int16_t>(last);
        g.irankrow = static_cast<int16_t>(last + 1);
        if (g.nta > 0)
            g.istat = inputdataE3();
        else
            Ladvise.Caption("You should input file names");
        log("Crank_f ends");
        return 0;
    }

    if (g.iCrun1 == 1) {
        g.NbSamples = 1;
        g.ndlu = 1;
    }
    // Sixteen data dataSlots follow the correction dataSlots: a longer selection is cut there.
    const int32_t dataSlots = g.C_fn.ubound() - g.Nbc;
    if (g.ndlu > dataSlots) {
        if (g.iCrun11 == 1)
            forms::MsgBox("Only " + plainText(dataSlots) + " files can be run one after the other:" + "\n\r" +
                          "the first " + plainText(dataSlots) + " selected ranks are run");
        g.ndlu = dataSlots;
        if (g.iCrun11 == 1) g.nselRank = static_cast<int16_t>(std::min<int32_t>(g.nselRank, dataSlots));
    }
    g.ndlu = std::min<int32_t>(g.ndlu, g.nselRank);

    const RunFileKind kind = chosenRunFileKind();
    FEnterData& classic = forms::form<FEnterData>();
    for (int m = 1; m <= g.ndlu; ++m) {
        const int32_t r = g.selRank(m);
        const int16_t s = static_cast<int16_t>(g.Nbc + m);
        const bool inTable = r >= 1 && r <= 1000;
        std::string name;
        if (kind == RunFileKind::Raw || kind == RunFileKind::Transmission) {
            g.sSampleFiles = "";
            g.inxny = g.nx * g.ny;
            g.geomPar(3) = g.EWav;
            g.Wav(s) = g.EWav;
            g.Dist(s) = g.batchUnit == "m" ? g.EDist * 1000.0f : g.EDist;
            g.C_Wav(s) = plainText(g.Wav(s));
            g.C_Dist(s) = plainText(g.Dist(s));
            const int16_t copy = g.icolFile >= 1 && g.icolFile <= 5 ? g.icolFile : 1;
            if (!g.clickedName.empty()) {
                name = g.clickedName;
                g.clickedName.clear();
            } else if (inTable) {
                name = kind == RunFileKind::Raw ? g.C_runFile(r, copy) : g.C_transFile(r, copy);
            }
            g.nc(s) = runTablePath(name);
            g.istat = FVread(g.nc(s), s);
            if (unread()) return 1;
            stackRawFile(m);
        } else if (kind == RunFileKind::Corrected1D || kind == RunFileKind::Corrected2D) {
            if (inTable) name = kind == RunFileKind::Corrected1D ? g.corrFileName1(r) : g.corrFileName(r);
            // The distance the correction left, until the file's own header gives its own.
            g.Dist(s) = g.distSD;
            g.C_Dist(s) = plainText(g.Dist(s));
            g.nc(s) = runFilePath(kind, r, 1);
            if (g.extInput == ".sca") {
                g.istat = FVread(g.nc(s), s);
                if (unread()) return 1;
            }
        } else {
            g.nc(s) = "";
        }
        setRow(classic.NData, m - 1, name);
        log("In Crank_f nc(NbCorrFiles + icr)=" + g.nc(s));
        g.C_fn(s) = g.nc(s);

        setRow(classic.Mdata1, m - 1, plainText(g.Monit(s)));
        setRow(classic.TData1, m - 1, plainText(inTable ? g.transRank(r) : 1.0f));
        setRow(classic.WData1, m - 1, plainText(g.Wav(1)));
        setRow(classic.DData1, m - 1, plainText(g.Dist(1)));
        setRow(classic.CentrXData, m - 1, plainText(g.Centre(1)));
        setRow(classic.CentrYData, m - 1, plainText(g.Centre(21)));
        setRow(classic.CentrSData, m - 1, plainText(g.EradBC));
        setRow(classic.ThData1, m - 1, plainText(g.Thick(1)));
        setRow(classic.CData1, m - 1, plainText(g.Ecell));
        // Slot 1 carries the beam-catcher context of the whole batch.
        for (int block : {0, 20, 40}) {
            g.Centre(s + block) = g.Centre(1 + block);
            g.C_Centre(s + block) = plainText(g.Centre(s + block));
        }
    }
    log("Crank_f ends");
    return 0;
}
