#include "formats/read_entry.h"

#include <array>
#include <optional>
#include <vector>

#include "app/context_files.h"
#include "app/input_in_force.h"
#include "app/logs.h"
#include "app/utilities.h"
#include "app/value_ranges.h"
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

// The values of the items of a context file, item i a value of kind kinds(i); nothing, with `why` set, when
// a non-empty one is not a number a single float holds or not such a value. An empty or missing item gives
// an empty value.
std::optional<std::vector<std::optional<float>>>
contextValues(const std::vector<std::string>& items, ContextValue (*kinds)(size_t), std::string& why) {
    std::vector<std::optional<float>> values;
    for (const std::string& item : items) {
        if (item.empty()) {
            values.emplace_back();
            continue;
        }
        const ContextValue kind = kinds(values.size());
        const CheckedValue v = contextItem(kind, item);
        values.push_back(v.value);
        if (!v.value) {
            why = "its value " + plainText(static_cast<long long>(values.size())) + " " +
                  quotedExcerpt(item) + " (" + contextValueName(kind) + ") " + v.refusal;
            return std::nullopt;
        }
    }
    return values;
}

ContextValue wavDistKind(size_t i) {
    return i == 0 ? ContextValue::Wavelength : ContextValue::Distance;
}

ContextValue centreKind(size_t i) {
    return i % 2 == 0 ? ContextValue::CentreX : ContextValue::CentreY;
}

void setValue(Array1<float>& values, Array1<std::string>& twins, int i, float v) {
    values(i) = v;
    twins(i) = plainText(v);
}

// A slot's read values and their texts, in the order of ReadValue.
struct SlotValues {
    std::array<float, FormatsState::kReadValues> value{};
    std::array<std::string, FormatsState::kReadValues> text;
};

size_t indexOf(ReadValue k) {
    return static_cast<size_t>(k);
}

SlotValues valuesOf(int16_t s) {
    SlotValues v;
    for (ReadValue k : kReadValueList) {
        v.value[indexOf(k)] = readValue(s, k);
        v.text[indexOf(k)] = readValueText(s, k);
    }
    return v;
}

void putValues(int16_t s, const SlotValues& v) {
    for (ReadValue k : kReadValueList) {
        readValue(s, k) = v.value[indexOf(k)];
        readValueText(s, k) = v.text[indexOf(k)];
    }
}

// The slot's values as they stood apart from the files read into it before: for a value given since the
// slot's last read (typed, replayed, taken from the context files), the value given, whatever its text; for
// one that still holds the text the read left, the one before that read; any other as the slot holds it
// (set by the batch input's rank loading or the reading step).
SlotValues asItStood(int16_t s) {
    SlotValues v = valuesOf(s);
    const FormatsState::SlotRead& last = g.slotRead(s);
    if (!last.read) return v;
    for (size_t k = 0; k < v.value.size(); ++k)
        if (!last.given[k] && v.text[k] == last.leftText[k]) {
            v.value[k] = last.stood[k];
            v.text[k] = last.stoodText[k];
        }
    return v;
}

// The cell size as it stood apart from the files read before.
float cellAsItStood() {
    const FormatsState::CellRead& last = g.cellRead;
    return last.read && !last.given && g.Ecell == last.left ? last.stood : g.Ecell;
}

// The header texts and counting time of slot s: a file's alone, none before its read.
void clearFileTexts(int16_t s) {
    for (int k = 1; k <= 10; ++k) g.C_Cartit((k - 1) * 25 + s).clear();
    g.countTime(s) = 0;
}

// The slot as the reader is to find it: the values as they stood, without a wavelength and a distance, so
// that what the reader puts there is what the file gives; the texts of the file read before gone. The values
// so put in place.
SlotValues prepareSlot(int16_t s, SlotValues values) {
    for (ReadValue k : {ReadValue::Wavelength, ReadValue::Distance}) {
        values.value[indexOf(k)] = 0;
        values.text[indexOf(k)].clear();
    }
    putValues(s, values);
    clearFileTexts(s);
    return values;
}

// After a refused file: what the reader did not touch of what was put in place is put back (a reader that
// empties the slot of a file it does not know empties it).
void putBackUntouched(int16_t s, const SlotValues& before, const SlotValues& prepared,
                      const std::array<std::string, 10>& texts, float countTime) {
    for (ReadValue k : kReadValueList) {
        const size_t i = indexOf(k);
        if (readValue(s, k) == prepared.value[i] && readValueText(s, k) == prepared.text[i]) {
            readValue(s, k) = before.value[i];
            readValueText(s, k) = before.text[i];
        }
    }
    for (int k = 1; k <= 10; ++k)
        if (std::string& t = g.C_Cartit((k - 1) * 25 + s); t.empty()) t = texts[static_cast<size_t>(k - 1)];
    if (g.countTime(s) == 0) g.countTime(s) = countTime;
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
    const auto v = contextValues(items, wavDistKind, why);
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
// into the slot before nor on how often it was read.
void completeWavelengthAndDistance(int16_t s, const SlotValues& stood, bool completing) {
    for (ReadValue k : {ReadValue::Wavelength, ReadValue::Distance})
        if (readValue(s, k) == 0) {
            readValue(s, k) = stood.value[indexOf(k)];
            readValueText(s, k) = stood.text[indexOf(k)];
        }
    if (!completing || g.LCWavDist != "stored_values" || g.Wav(s) * g.Dist(s) != 0 || !readStoredWavDist())
        return;
    if (g.wavflag != 1) setValue(g.Wav, g.C_Wav, s, g.EWav);
    if (g.distflag != 1) setValue(g.Dist, g.C_Dist, s, g.EDist);
    log("In FVread  EWav=" + plainText(g.EWav) + " EDist=" + plainText(g.EDist));
}

// What the read leaves, for the next read of the slot.
void noteRead(int16_t s, const SlotValues& stood) {
    FormatsState::SlotRead& r = g.slotRead(s);
    r.read = true;
    r.stood = stood.value;
    r.stoodText = stood.text;
    r.leftText = valuesOf(s).text;
    r.given.fill(false);
}

// The slot read takes its centre from the centre file; the other slots keep theirs.
void completeCentre(int16_t s) {
    // Either coordinate 0 is no centre; their product would also be 0 for two tiny ones.
    if (g.Centre(s) != 0 && g.Centre(s + 20) != 0) return;
    const std::string file = "datv/MKQcentre.txt", unchanged = "the beam centre is";
    textio::TextReader in;
    std::string line;
    if (!openContextFile(in, file, unchanged)) return;
    in.readLine(line);
    if (line.find_first_not_of(" \t") == std::string::npos) {
        forms::MsgBox("The centre file datv/MKQcentre.txt is empty:\n\rthe beam centre is not changed");
        return;
    }
    // Pairs of centre X and Y, slot 1 first.
    std::vector<std::string> items = contextLineItems(line);
    items.resize(40);
    std::string why;
    const auto v = contextValues(items, centreKind, why);
    if (!v) return damagedContextFile(file, why, unchanged);
    // A coordinate the file leaves empty is none: the slot's is left empty (the input refuses an empty
    // centre, naming its box), never a centre of 0, the detector's corner.
    for (const int at : {static_cast<int>(s), s + 20}) {
        if (const auto c = (*v)[at == s ? 2 * (s - 1) : 2 * (s - 1) + 1])
            setValue(g.Centre, g.C_Centre, at, *c);
        else if (g.Centre(at) == 0)
            g.C_Centre(at).clear();
    }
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
    // A stored radius of 0 (the batch input's box left at "0.") stands for the instrument's default radius,
    // which the correction takes for it: a row of radius 0 is refused.
    const float radius = g.EradBC == 0 ? defaultBeamCatcherRadius(g.nx) : g.EradBC;
    if (g.radBCflag != 1) setValue(g.Centre, g.C_Centre, s + 40, radius);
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
    const SlotValues before = valuesOf(s), stood = completing ? asItStood(s) : before;
    std::array<std::string, 10> texts;
    for (int k = 1; k <= 10; ++k) texts[static_cast<size_t>(k - 1)] = g.C_Cartit((k - 1) * 25 + s);
    const float countTime = g.countTime(s), cellBefore = g.Ecell,
                cellStood = completing ? cellAsItStood() : g.Ecell;
    const SlotValues prepared = prepareSlot(s, stood);
    g.Ecell = cellStood;
    g.lsuccess = 0;
    g.idimf = g.idsource == 7 || g.idsource == 12 ? 1 : 2;
    g.lsuccess = reader(path, s);
    log("In FVread  lsuccess=" + plainText(g.lsuccess));
    if (g.lsuccess == 10 || g.lsuccess == 11) {
        putBackUntouched(s, before, prepared, texts, countTime);
        if (g.Ecell == cellStood) g.Ecell = cellBefore;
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
    if (batchInputInForce()) {
        g.EWav = g.Wav(s);
        g.EDist = g.Dist(s);
        // The batch window shows them; a window not loaded takes them from EWav and EDist when it loads.
        // A read that only looks at a file (a title, a transmission) leaves the boxes as they are.
        if (forms::isLoaded<FEnterdata3>() && !ScratchRead::active()) {
            FEnterdata3& batch = forms::form<FEnterdata3>();
            batch.Twave.Text(plainText(g.EWav));
            batch.Tdist.Text(
                plainText(g.batchUnit == "m" ? g.EDist / 1000.0f : g.EDist)); // in the box's unit
        }
    }
    noteRead(s, stood);
    g.cellRead = {true, false, cellStood, g.Ecell};
    log("End of FVread");
    return g.lsuccess == 1 ? 1 : 0;
}

namespace {

// Where each read value of a slot lies in the per-file table, its text twin beside it, and what it is.
struct ReadValuePlace {
    Array1<float> FormatsState::*value;
    Array1<std::string> FormatsState::*text;
    int offset; // the centre's Y and the radius lie 20 and 40 slots further
    ContextValue kind;
};

ReadValuePlace placeOf(ReadValue k) {
    switch (k) {
    case ReadValue::Monitor:
        return {&FormatsState::Monit, &FormatsState::C_Monit, 0, ContextValue::Monitor};
    case ReadValue::Transmission:
        return {&FormatsState::Trans, &FormatsState::C_Trans, 0, ContextValue::Transmission};
    case ReadValue::Wavelength:
        return {&FormatsState::Wav, &FormatsState::C_Wav, 0, ContextValue::Wavelength};
    case ReadValue::Distance:
        return {&FormatsState::Dist, &FormatsState::C_Dist, 0, ContextValue::Distance};
    case ReadValue::Thickness:
        return {&FormatsState::Thick, &FormatsState::C_Thick, 0, ContextValue::Thickness};
    case ReadValue::CentreX:
        return {&FormatsState::Centre, &FormatsState::C_Centre, 0, ContextValue::CentreX};
    case ReadValue::CentreY:
        return {&FormatsState::Centre, &FormatsState::C_Centre, 20, ContextValue::CentreY};
    case ReadValue::Radius:
        break;
    }
    return {&FormatsState::Centre, &FormatsState::C_Centre, 40, ContextValue::Radius};
}

} // namespace

float& readValue(int16_t s, ReadValue k) {
    const ReadValuePlace p = placeOf(k);
    return (g.*p.value)(s + p.offset);
}

std::string& readValueText(int16_t s, ReadValue k) {
    const ReadValuePlace p = placeOf(k);
    return (g.*p.text)(s + p.offset);
}

ContextValue contextValueOf(ReadValue k) {
    return placeOf(k).kind;
}

void noteGiven(int16_t s, ReadValue k) {
    if (s >= 1 && s <= 20) g.slotRead(s).given[indexOf(k)] = true;
}

void noteCellGiven() {
    g.cellRead.given = true;
}

void forgetRead(int16_t s) {
    if (s < 1 || s > 20) return;
    putValues(s, asItStood(s));
    g.slotRead(s) = {};
}
