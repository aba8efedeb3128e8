#include "formats/read_entry.h"

#include "app/logs.h"
#include "formats/berlin.h"
#include "formats/caep.h"
#include "formats/esrf.h"
#include "formats/fits.h"
#include "formats/gkss.h"
#include "formats/ill.h"
#include "formats/julich.h"
#include "formats/julich_usans.h"
#include "formats/orn.h"
#include "formats/pnpi.h"
#include "formats/simple_1d.h"
#include "formats/tiff.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

void log(const std::string& text) {
    g.istat = writeLog(text);
}

// First item of the first line of a context file; nothing when the file cannot be read.
std::optional<std::string> firstItem(const std::string& relativePath) {
    textio::TextReader in;
    std::string item;
    if (!in.open(g.CurrentDir + relativePath) || !in.readItem(item)) return std::nullopt;
    return item;
}

// A value of a context file: a number when the text is one and not empty.
std::optional<float> contextValue(const std::vector<std::string>& items, size_t index) {
    if (index >= items.size() || items[index].empty()) return std::nullopt;
    auto v = strictNumber(items[index]);
    if (!v) return std::nullopt;
    return static_cast<float>(*v);
}

void setValue(Array1<float>& values, Array1<std::string>& twins, int i, float v) {
    values(i) = v;
    twins(i) = plainText(v);
}

void completeWavelengthAndDistance(int16_t s) {
    if (g.LCWavDist != "stored_values" || g.Wav(s) * g.Dist(s) != 0) return;
    textio::TextReader in;
    std::string wav, dist;
    if (!in.open(g.CurrentDir + "datv/MKQWavDist.txt") || !in.readItem(wav)) {
        log("In FVread  datv/MKQWavDist.txt cannot be read: wavelength and distance unchanged");
        return;
    }
    in.readItem(dist);
    if (auto v = contextValue({wav}, 0)) g.EWav = *v;
    if (auto v = contextValue({dist}, 0)) g.EDist = *v;
    if (g.wavflag != 1) setValue(g.Wav, g.C_Wav, s, g.EWav);
    if (g.distflag != 1) setValue(g.Dist, g.C_Dist, s, g.EDist);
    log("In FVread  EWav=" + plainText(g.EWav) + " EDist=" + plainText(g.EDist));
}

// The slot read takes its centre from the centre file; the other slots keep theirs.
void completeCentre(int16_t s) {
    if (g.Centre(s) * g.Centre(s + 20) != 0) return;
    const auto line = firstItem("datv/MKQcentre.txt");
    if (!line) {
        log("In FVread  datv/MKQcentre.txt cannot be read: centre unchanged");
        return;
    }
    if (line->empty()) {
        forms::MsgBox("The centre file datv/MKQcentre.txt is empty:\n\rthe beam centre is not changed");
        return;
    }
    const std::vector<std::string> items = textio::splitFields(*line);
    if (auto x = contextValue(items, 2 * (s - 1))) setValue(g.Centre, g.C_Centre, s, *x);
    if (auto y = contextValue(items, 2 * (s - 1) + 1)) setValue(g.Centre, g.C_Centre, s + 20, *y);
    g.ECentreX = g.Centre(g.Nbc + 1);
    g.ECentreY = g.Centre(g.Nbc + 1 + 20);
    log("In FVread  ECentreX=" + plainText(g.ECentreX) + " ECentreY=" + plainText(g.ECentreY));
}

void completeRadius(int16_t s) {
    if (g.Centre(s + 40) != 0) return;
    if (const auto line = firstItem("datv/MKQradBC.txt")) {
        const std::vector<std::string> items = textio::splitFields(*line);
        if (auto r = contextValue(items, 0)) g.EradBC = *r;
        if (auto cell = contextValue(items, 1)) g.Ecell = *cell;
    } else {
        log("In FVread  datv/MKQradBC.txt cannot be read: radius unchanged");
    }
    if (g.radBCflag != 1) setValue(g.Centre, g.C_Centre, s + 40, g.EradBC);
}

// A replay paused at the data input: the data files take the context of a correction file.
void takeCorrectionContext(int16_t s) {
    if (g.iOldProcess != 4 || s <= g.Nbc || (g.iRefFile != 1 && g.iCalFile != 1 && g.iBckFile != 1)) return;
    const int from = g.iBckFile == 1 ? 3 : g.iCalFile == 1 ? 2 : 1;
    setValue(g.Wav, g.C_Wav, s, g.Wav(from));
    setValue(g.Dist, g.C_Dist, s, g.Dist(from));
    for (int k : {0, 20, 40}) setValue(g.Centre, g.C_Centre, s + k, g.Centre(from + k));
    if (g.Thick(s) == 1.0f) g.Thick(s) = g.Thick(from);
    g.C_Thick(s) = plainText(g.Thick(s));
}

} // namespace

FormatReader readerOf(int16_t idsource) {
    switch (idsource) {
    case 1:
    case 2:
        return FVreadORN;
    case 3:
        return FVreadILL;
    case 4:
        return FVreadESRF;
    case 5:
        return FVreadTIFF;
    case 6:
        return FVreadFIT;
    case 7:
        return FVreadSimple1D;
    case 8:
        return FVreadBer;
    case 9:
        return FVreadPNPI;
    case 10:
        return FVreadJul_USANS;
    case 11:
        return FVreadGKSS;
    case 12:
        return FVreadBer_1D;
    case 13:
        return FVreadCAEP;
    case 14:
        return FVreadJulich;
    case 15:
        return FVreadCAEP64;
    default:
        return idsource < 1 ? FVreadORN : nullptr;
    }
}

int16_t FVread(const std::string& path, int16_t jfich) {
    const int16_t s = jfich;
    writeJournal("FVread " + path + " " + plainText(s));
    log("In FVread start   idsource=" + plainText(g.idsource) + " jfich=" + plainText(s));
    if (s < 1 || s > 20) {
        log("In FVread  no slot " + plainText(s) + ": nothing read");
        return 10;
    }
    const FormatReader reader = readerOf(g.idsource);
    if (reader == nullptr) {
        log("In FVread  no reader for the data source " + plainText(g.idsource));
        forms::MsgBox("There is no reader for the data format of id " + plainText(g.idsource) + "\n\r" +
                      "Please check the data format box (top left)");
        return 10;
    }
    g.lsuccess = 0;
    g.idimf = g.idsource == 7 || g.idsource == 12 ? 1 : 2;
    g.lsuccess = reader(path, s);
    log("In FVread  lsuccess=" + plainText(g.lsuccess));
    if (g.lsuccess == 10 || g.lsuccess == 11) return static_cast<int16_t>(g.lsuccess);

    if ((g.iOldProcess == 0 || g.iOldProcess == 4) && g.iDemo == 0) {
        completeWavelengthAndDistance(s);
        completeCentre(s);
        completeRadius(s);
        if (g.Thick(s) == 0) g.Thick(s) = 1.0f;
        g.C_Thick(s) = plainText(g.Thick(s));
    }
    log("In FVread  EradBC=" + plainText(g.EradBC) + " Ecell=" + plainText(g.Ecell));
    takeCorrectionContext(s);
    if (!g.C_fn(2).empty()) {
        if (g.LCCalMeth == "cell_by_cell") g.nnormt = 1;
        if (g.LCCalMeth == "line_column") g.nnormt = 2;
    }
    log("In FVread  LCCalMeth=" + g.LCCalMeth + " nnormt=" + plainText(g.nnormt));
    if (g.sNewRun == "new") {
        g.EWav = g.Wav(s);
        g.EDist = g.Dist(s);
    }
    log("End of FVread");
    return g.lsuccess == 1 ? 1 : 0;
}
