#include "formats/read_entry.h"

#include <optional>
#include <vector>

#include "app/context_files.h"
#include "app/logs.h"
#include "app/utilities.h"
#include "formats/berlin.h"
#include "formats/caep.h"
#include "formats/esrf.h"
#include "formats/fits.h"
#include "formats/gkss.h"
#include "formats/ill.h"
#include "formats/instrument_defaults.h"
#include "formats/julich.h"
#include "formats/julich_usans.h"
#include "formats/orn.h"
#include "formats/pnpi.h"
#include "formats/scratch_read.h"
#include "formats/simple_1d.h"
#include "formats/tiff.h"
#include "input_batch/fenterdata3.h"
#include "input_classic/fenterdata.h"
#include "input_classic/options.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

// The code the context files' loader gives a file that is not there.
constexpr int16_t kMissing = 1;

void log(const std::string& text) {
    g.istat = writeLog(text);
}

// A context file whose values cannot be used: they all stay as they are.
void damagedContextFile(const std::string& relativePath, const std::string& why,
                        const std::string& unchanged) {
    log("In FVread  " + relativePath + " " + why + ": " + unchanged + " unchanged");
    forms::MsgBox("The file " + relativePath + " cannot be used: " + why + "\n\r" + unchanged +
                  " not changed");
}

// Loads a context file of the program directory. A missing one (or a pipe, a device, a folder under its
// name) leaves its values as they are, as the input form reports such files; a damaged one is told.
bool openContextFile(textio::TextReader& in, const std::string& relativePath, const std::string& unchanged) {
    const std::optional<ContextFault> fault = loadContextFile(relativePath, in, kMissing);
    if (!fault) return true;
    if (fault->code == kMissing)
        log("In FVread  " + relativePath + " cannot be read: " + unchanged + " unchanged");
    else
        damagedContextFile(relativePath, "it is larger than a context file or cannot be read", unchanged);
    return false;
}

// The values of items `first`.. of a context file; nothing, with `why` set, when a non-empty one is not a
// number a single float holds. An empty or missing item gives an empty value.
std::optional<std::vector<std::optional<float>>> contextValues(const std::vector<std::string>& items,
                                                               std::string& why) {
    std::vector<std::optional<float>> values;
    for (const std::string& item : items) {
        if (item.empty()) {
            values.emplace_back();
            continue;
        }
        values.push_back(singleOfText(item));
        if (!values.back()) {
            why = "its value " + plainText(static_cast<long long>(values.size())) + " " +
                  quotedExcerpt(item) + " is not a number";
            return std::nullopt;
        }
    }
    return values;
}

void setValue(Array1<float>& values, Array1<std::string>& twins, int i, float v) {
    values(i) = v;
    twins(i) = plainText(v);
}

// A slot's wavelength and distance, values and texts.
struct WavDist {
    float wav = 0, dist = 0;
    std::string cWav, cDist;
};

WavDist wavDistOf(int16_t s) {
    return {g.Wav(s), g.Dist(s), g.C_Wav(s), g.C_Dist(s)};
}

// The slot's wavelength and distance as they stood apart from the files read into it before: those before
// its last read while it still holds the texts that read left (the values are that file's), those it holds
// otherwise (typed or restored since).
WavDist asItStood(int16_t s) {
    WavDist v = wavDistOf(s);
    const FormatsState::WavDistRead& last = g.wavDistRead(s);
    if (!last.read) return v;
    if (v.cWav == last.wavLeft) {
        v.wav = last.wav;
        v.cWav = last.cWav;
    }
    if (v.cDist == last.distLeft) {
        v.dist = last.dist;
        v.cDist = last.cDist;
    }
    return v;
}

// The slot without a wavelength and a distance, so that what the reader puts there is what the file gives.
void clearWavDist(int16_t s) {
    g.Wav(s) = g.Dist(s) = 0;
    g.C_Wav(s).clear();
    g.C_Dist(s).clear();
}

// After a refused file: what the reader did not touch is put back (a reader that empties the slot of a
// file it does not know empties it).
void putBackWavDist(int16_t s, const WavDist& before) {
    if (g.Wav(s) == 0 && g.C_Wav(s).empty()) {
        g.Wav(s) = before.wav;
        g.C_Wav(s) = before.cWav;
    }
    if (g.Dist(s) == 0 && g.C_Dist(s).empty()) {
        g.Dist(s) = before.dist;
        g.C_Dist(s) = before.cDist;
    }
}

// The stored wavelength and distance into EWav and EDist; false when the context file cannot give them.
bool readStoredWavDist() {
    const std::string file = "datv/MKQWavDist.txt", unchanged = "wavelength and distance";
    textio::TextReader in;
    std::vector<std::string> items(2);
    if (!openContextFile(in, file, unchanged)) return false;
    if (!in.readItem(items[0])) {
        log("In FVread  " + file + " is empty: " + unchanged + " unchanged");
        return false;
    }
    in.readItem(items[1]);
    std::string why;
    const auto v = contextValues(items, why);
    if (!v) {
        damagedContextFile(file, why, unchanged);
        return false;
    }
    if ((*v)[0]) g.EWav = *(*v)[0];
    if ((*v)[1]) g.EDist = *(*v)[1];
    return true;
}

// The wavelength and distance of the file just read: what it gives (a value other than 0), the rest as it
// stood apart from the files read before. With the stored context, a slot left so without a wavelength or a
// distance takes the stored pair, the wavelength and the distance each unless the user typed it for the data
// files. The slot's values so depend on the file, the user's values and the context, not on the files read
// into the slot before nor on how often it was read (the slot's wavelength once held the stored one, and a
// second read kept the file's wavelength beside the stored distance).
void completeWavelengthAndDistance(int16_t s, const WavDist& stood, bool completing) {
    if (g.Wav(s) == 0) {
        g.Wav(s) = stood.wav;
        g.C_Wav(s) = stood.cWav;
    }
    if (g.Dist(s) == 0) {
        g.Dist(s) = stood.dist;
        g.C_Dist(s) = stood.cDist;
    }
    if (!completing || g.LCWavDist != "stored_values" || g.Wav(s) * g.Dist(s) != 0 || !readStoredWavDist())
        return;
    if (g.wavflag != 1) setValue(g.Wav, g.C_Wav, s, g.EWav);
    if (g.distflag != 1) setValue(g.Dist, g.C_Dist, s, g.EDist);
    log("In FVread  EWav=" + plainText(g.EWav) + " EDist=" + plainText(g.EDist));
}

// What the read leaves, for the next read of the slot.
void noteWavDistRead(int16_t s, const WavDist& stood) {
    g.wavDistRead(s) = {true, stood.wav, stood.dist, stood.cWav, stood.cDist, g.C_Wav(s), g.C_Dist(s)};
}

// The slot read takes its centre from the centre file; the other slots keep theirs.
void completeCentre(int16_t s) {
    if (g.Centre(s) * g.Centre(s + 20) != 0) return;
    const std::string file = "datv/MKQcentre.txt", unchanged = "the beam centre is";
    textio::TextReader in;
    std::string line;
    if (!openContextFile(in, file, unchanged)) return;
    in.readItem(line);
    if (line.empty()) {
        forms::MsgBox("The centre file datv/MKQcentre.txt is empty:\n\rthe beam centre is not changed");
        return;
    }
    // Pairs of centre X and Y, slot 1 first.
    std::vector<std::string> items = textio::splitFields(line);
    items.resize(40);
    std::string why;
    const auto v = contextValues(items, why);
    if (!v) return damagedContextFile(file, why, unchanged);
    if (const auto x = (*v)[2 * (s - 1)]) setValue(g.Centre, g.C_Centre, s, *x);
    if (const auto y = (*v)[2 * (s - 1) + 1]) setValue(g.Centre, g.C_Centre, s + 20, *y);
    g.ECentreX = g.Centre(g.Nbc + 1);
    g.ECentreY = g.Centre(g.Nbc + 1 + 20);
    log("In FVread  ECentreX=" + plainText(g.ECentreX) + " ECentreY=" + plainText(g.ECentreY));
}

// The cell size stays the one the reader gave (of its format or of the file's header): taken from the
// context only when the radius had to be, it made the scale of Q depend on how often the files were read
// (the first read found the radius 0, a second the radius the first had put there).
void completeRadius(int16_t s) {
    if (g.Centre(s + 40) != 0) return;
    const InstrumentDefaults d = readInstrumentDefaults(g.CurrentDir + "datv/MKQradBC.txt");
    if (!d.fault.empty()) damagedContextFile("datv/MKQradBC.txt", d.fault, "what it does not give is");
    if (d.radBC) g.EradBC = *d.radBC;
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

// A map wider than 128 cells may be binned: the input form, when it is open, offers its binning button
// above the OK buttons (not for a read that only looks at a file).
void showBinningButton() {
    if (g.nx <= 128 || !forms::isLoaded<FEnterData>() || ScratchRead::active()) return;
    FEnterData& f = forms::form<FEnterData>();
    f.Cbinning.Visible(true);
    f.Cbinning.Top(g.ytopRows + 4 * g.dyRow);
    f.Cbinning.Left(f.EnterDataOK.Left());
    f.EnterDataOK.Top(g.ytopRows + 5 * g.dyRow);
    f.EnterdataOKP.Top(g.ytopRows + 5 * g.dyRow);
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
    // A pipe, a device or a folder under the name: no reader opens it, and it is not missing either.
    if (!textio::isOrdinaryFile(path) && !textio::isWritablePath(path)) {
        log("In FVread  not an ordinary file: " + path);
        forms::MsgBox(unreadableFileText(path));
        return 11;
    }
    // The context is completed from the context files for the user's input, not in a replay or a demo,
    // whose recorded values stand.
    const bool completing = (g.iOldProcess == 0 || g.iOldProcess == 4) && g.iDemo == 0;
    const WavDist before = wavDistOf(s), stood = completing ? asItStood(s) : before;
    clearWavDist(s);
    g.lsuccess = 0;
    g.idimf = g.idsource == 7 || g.idsource == 12 ? 1 : 2;
    g.lsuccess = reader(path, s);
    log("In FVread  lsuccess=" + plainText(g.lsuccess));
    if (g.lsuccess == 10 || g.lsuccess == 11) {
        putBackWavDist(s, before);
        return static_cast<int16_t>(g.lsuccess);
    }

    completeWavelengthAndDistance(s, stood, completing);
    if (completing) {
        completeCentre(s);
        completeRadius(s);
        if (g.Thick(s) == 0) g.Thick(s) = 1.0f;
        g.C_Thick(s) = plainText(g.Thick(s));
    }
    log("In FVread  EradBC=" + plainText(g.EradBC) + " Ecell=" + plainText(g.Ecell));
    takeCorrectionContext(s);
    takeCalibrationMethod();
    log("In FVread  LCCalMeth=" + g.LCCalMeth + " nnormt=" + plainText(g.nnormt));
    showBinningButton();
    if (g.sNewRun == "new") {
        g.EWav = g.Wav(s);
        g.EDist = g.Dist(s);
        // The batch window shows them; a window not loaded takes them from EWav and EDist when it loads.
        // A read that only looks at a file (a title, a transmission) leaves the boxes as they are.
        if (forms::isLoaded<FEnterdata3>() && !ScratchRead::active()) {
            FEnterdata3& batch = forms::form<FEnterdata3>();
            batch.Twave.Text(plainText(g.EWav));
            batch.Tdist.Text(plainText(g.Lunit == "m" ? g.EDist / 1000.0f : g.EDist)); // in the box's unit
        }
    }
    noteWavDistRead(s, stood);
    log("End of FVread");
    return g.lsuccess == 1 ? 1 : 0;
}
