// The OK step of the classic input: the boxes become the per-file context table, the context files of
// datv are rewritten, the input is recorded as an "EnterData" block, and the data are handed over to the
// display.

#include "input_classic/enter_data_ok.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "app/context_files.h"
#include "app/input_in_force.h"
#include "app/input_record.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/replay.h"
#include "app/serial_run.h"
#include "app/treatment_part.h"
#include "app/value_ranges.h"
#include "formats/read_entry.h"
#include "input_classic/chosen_files.h"
#include "input_classic/fenterdata.h"
#include "input_classic/options.h"
#include "input_classic/value_entry.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/display_chain.h"
#include "reduction/fmult.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

const char* const kNewLine = "\n\r";
const std::string kEmptyBox = "At least one of the text box is empty,";
constexpr int kDataRows = 16;

void log(const std::string& text) {
    logLine(text);
}

// ---- What the validation refuses

const char* const kMonitorMissing = "Some informations are missing";
const char* const kNoBeamCatcher = "The beam-catcher radius cannot be 0";

// The eight boxes of a role row in the order the validation checks them: monitor, transmission,
// wavelength, distance, thickness, centre X, centre Y, beam-catcher radius.
using RowTexts = std::array<std::string, 8>;
struct RowRefusal {
    size_t box = 0; // the first box refused, in the order above
    std::string message;
};

// The texts of a values line, as the boxes the restore fills with them give them to the input (the
// program's own texts, without their blanks).
RowTexts rowTextsOf(const history::FileContextTexts& t) {
    RowTexts texts = {t.monitor,   t.transmission, t.wavelength, t.distance,
                      t.thickness, t.centreX,      t.centreY,    t.radius};
    for (std::string& text : texts)
        text = checkNumText(withoutBlanks(text), g.nValidNum, TextSource::Written);
    return texts;
}

// Whether the validation refuses a box of the row of the role of `slot` (1 reference, 2 calibration, 3
// background) holding `text`: the reference and background rows refuse an empty box, the calibration row
// also a lone "0".
bool roleBoxRefused(int slot, const std::string& text) {
    return text.empty() || (slot == 2 && text == "0");
}

// The message that refuses box `box` (in the order of the checks) of the row of the role of `slot`.
std::string roleBoxMessage(int slot, size_t box) {
    if (slot == 2) {
        const char* const names[] = {"monitor",   "transmission", "wave-length", "distance",
                                     "thickness", "Centr_X",      "Centr_Y",     "Centr_S"};
        return std::string("The calibration ") + names[box] + " box is empty";
    }
    // The two rows' messages differ by one blank.
    return kEmptyBox + kNewLine +
           (slot == 1 ? "You must fill all boxes before  clicking OK"
                      : "You must fill all boxes before clicking OK");
}

// Why the validation refuses the row of the role of `slot`: its first box refused.
std::optional<RowRefusal> roleRowRefusal(int slot, const RowTexts& texts) {
    for (size_t i = 0; i < texts.size(); ++i)
        if (roleBoxRefused(slot, texts[i])) return RowRefusal{i, roleBoxMessage(slot, i)};
    return std::nullopt;
}

// A data row is refused when its monitor box is empty.
bool monitorMissing(const std::string& monitor) {
    return monitor.empty();
}

// The data files together are refused when the product of their beam-catcher radii (texts, data file 1
// first) is 0: the file at which it becomes 0.
std::optional<size_t> beamCatcherRefused(const std::vector<std::string>& radii) {
    float product = 1.0f;
    for (size_t i = 0; i < radii.size(); ++i) {
        product *= static_cast<float>(valText(radii[i]));
        if (product == 0) return i;
    }
    return std::nullopt;
}

// The radii of the data files in force (up to 16), as the per-file table holds them.
std::vector<std::string> radiiInForce() {
    std::vector<std::string> radii;
    for (int k = 1; k <= std::min<int32_t>(g.ndlu, kDataRows); ++k)
        radii.push_back(g.C_Centre(g.Nbc + k + 40));
    return radii;
}

float valueOf(const forms::TextBox& box) {
    return static_cast<float>(valText(takenText(box)));
}

// The eight boxes of a row, in the order the checks take them.
struct RowBoxes {
    forms::TextBox *monitor, *transmission, *wavelength, *distance, *thickness, *centreX, *centreY, *radius;
};

// The boxes of a row with the read value each holds, in the order of the read values.
std::array<std::pair<const forms::TextBox*, ReadValue>, 8> readValueBoxes(const RowBoxes& b);

// Values, then texts, of a row into slot s of the arrays, each as the input takes its box's text; a value
// the user typed is the user's for the slot's next read, whatever its text.
void storeRow(const RowBoxes& b, int s) {
    for (const auto& [box, k] : readValueBoxes(b)) {
        const std::string text = takenText(*box);
        readValue(static_cast<int16_t>(s), k) = static_cast<float>(valText(text));
        readValueText(static_cast<int16_t>(s), k) = text;
        if (box->Typed()) noteGiven(static_cast<int16_t>(s), k);
    }
}

// The boxes of the row of a role (1 reference, 2 calibration, 3 background) and of data row r.
RowBoxes roleBoxes(FEnterData& f, int slot) {
    if (slot == 1)
        return {&f.MReference,  &f.TReference,      &f.Wreference,      &f.DReference,
                &f.ThReference, &f.CentrXReference, &f.CentrYReference, &f.CentrSReference};
    if (slot == 2)
        return {&f.MCalibration,  &f.TCalibration,      &f.WCalibration,      &f.DCalibration,
                &f.ThCalibration, &f.CentrXCalibration, &f.CentrYCalibration, &f.CentrSCalibration};
    return {&f.MBackground,  &f.TBackground,      &f.WBackground,      &f.DBackground,
            &f.ThBackground, &f.CentrXBackground, &f.CentrYBackground, &f.CentrSBackground};
}

RowBoxes dataBoxes(FEnterData& f, int r) {
    return {&f.Mdata1[r],  &f.TData1[r],     &f.WData1[r],     &f.DData1[r],
            &f.ThData1[r], &f.CentrXData[r], &f.CentrYData[r], &f.CentrSData[r]};
}

std::array<std::pair<const forms::TextBox*, ReadValue>, 8> readValueBoxes(const RowBoxes& b) {
    const forms::TextBox* const boxes[] = {b.monitor,   b.transmission, b.wavelength, b.distance,
                                           b.thickness, b.centreX,      b.centreY,    b.radius};
    std::array<std::pair<const forms::TextBox*, ReadValue>, 8> out;
    for (size_t i = 0; i < out.size(); ++i) out[i] = {boxes[i], kReadValueList[i]};
    return out;
}

// The context line of a row: its boxes' texts as the input takes them, with the one cell size of all files
// in fifth place; replayed, it gives the values the row gave.
history::FileContextTexts contextOf(const RowBoxes& b) {
    return {takenText(*b.monitor),  takenText(*b.transmission), takenText(*b.wavelength),
            takenText(*b.distance), plainText(g.Ecell),         takenText(*b.centreX),
            takenText(*b.centreY),  takenText(*b.radius),       takenText(*b.thickness)};
}

RowTexts textsOf(const RowBoxes& b) {
    return {takenText(*b.monitor),  takenText(*b.transmission), takenText(*b.wavelength),
            takenText(*b.distance), takenText(*b.thickness),    takenText(*b.centreX),
            takenText(*b.centreY),  takenText(*b.radius)};
}

// The field of a values line (1 to 9) that holds box i of a row in the order of the checks (monitor,
// transmission, wavelength, distance, thickness, centre X, centre Y, radius).
size_t valuesLineField(size_t box) {
    constexpr size_t fields[] = {1, 2, 3, 4, 9, 6, 7, 8};
    return fields[box];
}

// A data file's beam centre left empty: no centre the input could take for it (0 is the detector's corner).
std::optional<size_t> emptyCentre(const RowTexts& texts) {
    for (size_t box : {size_t{5}, size_t{6}})
        if (texts[box].empty()) return box;
    return std::nullopt;
}

std::string emptyCentreMessage(const std::string& row, size_t box) {
    return emptyCentreRefusal(row, box == 5);
}

// A role row the validation refuses says why.
bool roleRowTaken(const RowBoxes& b, int s) {
    const std::optional<RowRefusal> refused = roleRowRefusal(s, textsOf(b));
    if (!refused) return true;
    forms::MsgBox(refused->message);
    return false;
}

// The value a box holds, as the input takes it; nothing for a box left empty (or holding no number): a value
// never set.
std::optional<float> typedValue(const forms::TextBox& box) {
    return singleOfText(takenText(box));
}

std::string centreLine() {
    std::string line;
    for (int s = 1; s <= 20; ++s) line += plainText(g.Centre(s)) + " " + plainText(g.Centre(s + 20)) + " ";
    return line;
}

std::string radBCLine() {
    return plainText(g.EradBC) + " " + plainText(g.Ecell);
}

// What a fresh run's OK keeps in the context files: the context as the key handlers and the readers
// left it, taken before the rows are read, and written only once the input has passed every check.
struct KeptContext {
    std::string LCWavDist, LCCalMeth, LComboSource;
    int16_t idsource = 0;
    std::optional<float> wav, dist;
    std::string centres, radBC;
};

KeptContext keptContext(std::optional<float> wav, std::optional<float> dist) {
    return {g.LCWavDist, g.LCCalMeth, g.LComboSource, g.idsource, wav, dist, centreLine(), radBCLine()};
}

// A text never set is not written: its file keeps what it holds.
void writeKeptContext(const KeptContext& k) {
    if (!k.LCWavDist.empty()) writeSettingLine("datv/CWavDist.txt", k.LCWavDist);
    writeCsmooth();
    if (!k.LCCalMeth.empty()) writeSettingLine("datv/CalMeth.txt", k.LCCalMeth);
    writeMKQWavDist(k.wav, k.dist);
    writeContextFile("datv/MKQcentre.txt", {k.centres});
    writeContextFile("datv/MKQradBC.txt", {k.radBC});
    if (!k.LComboSource.empty())
        writeContextFile("datv/IDSource.txt", {k.LComboSource, plainText(k.idsource)});
}

// The files the record of an input goes to: the history, the fast-start file and, on a fresh run, the
// context files (writeKeptContext writes all but two, which are kept as they are).
std::vector<std::string> recordFiles(bool withContext) {
    std::vector<std::string> paths = {g.histoPath, g.fastPath};
    if (withContext)
        for (const std::string& name : contextFileNames()) paths.push_back(g.CurrentDir + name);
    return paths;
}

// The first box of the rows OK takes whose value the input cannot take, named with its row.
std::optional<std::string> rowsRefusal(FEnterData& f) {
    struct Row {
        std::string name;
        RowBoxes boxes;
        int slot; // 1 to 3 a role's, 0 a data file's
    };
    std::vector<Row> rows;
    if (!batchInputInForce()) {
        const std::pair<int16_t, const char*> roles[] = {
            {g.iRefFile, "The reference"}, {g.iCalFile, "The calibration"}, {g.iBckFile, "The background"}};
        for (int slot = 1; slot <= 3; ++slot)
            if (roles[slot - 1].first == 1)
                rows.push_back({roles[slot - 1].second, roleBoxes(f, slot), slot});
        for (int r = 0; r < std::min<int32_t>(g.ndlu, kDataRows); ++r)
            rows.push_back({"Data file " + plainText(r + 1), dataBoxes(f, r), 0});
        if (auto why = rowValueRefusal("Data file 1", f.CData1[0], ContextValue::CellSize)) return why;
    } else {
        // The batch input's block takes the wavelength and distance of the first row alone.
        for (const auto& [box, kind] : {std::pair{&f.WData1[0], ContextValue::Wavelength},
                                        std::pair{&f.DData1[0], ContextValue::Distance}})
            if (auto why = rowValueRefusal("Data file 1", *box, kind)) return why;
    }
    for (const Row& row : rows) {
        const RowTexts texts = textsOf(row.boxes);
        const auto boxes = readValueBoxes(row.boxes);
        // A row the checks after this one refuse (a box left empty) gets their message, and no row after it
        // is checked: of the calibration row, whose checks take its boxes one by one, only the boxes before
        // the one refused are.
        std::optional<size_t> refusedAt;
        if (row.slot > 0) {
            if (const auto refused = roleRowRefusal(row.slot, texts))
                refusedAt = row.slot == 2 ? refused->box : 0;
        } else if (monitorMissing(texts[0])) {
            refusedAt = 0;
        }
        const size_t checked = refusedAt.value_or(boxes.size());
        for (size_t i = 0; i < checked; ++i)
            if (auto why = rowValueRefusal(row.name, *boxes[i].first, contextValueOf(boxes[i].second),
                                           row.slot == 0 ? ValueEntry::DataFileRow : ValueEntry::FileRow))
                return why;
        if (refusedAt) return std::nullopt;
        if (row.slot == 0)
            if (const std::optional<size_t> box = emptyCentre(texts))
                return emptyCentreMessage(row.name, *box);
    }
    return std::nullopt;
}

} // namespace

// ---- Context files

void writeMKQWavDist() {
    writeMKQWavDist(g.EWav, g.EDist);
}

void writeMKQWavDist(std::optional<float> wav, std::optional<float> dist) {
    if (!wav && !dist) return;
    std::string kept[2];
    if (!wav || !dist) {
        // The value not given stays as the file has it; without one the file is left alone.
        textio::TextReader in;
        if (!in.open(g.CurrentDir + "datv/MKQWavDist.txt", 4096)) return;
        in.readItem(kept[0]);
        in.readItem(kept[1]);
        if (kept[wav ? 1 : 0].empty()) return;
    }
    writeContextFile("datv/MKQWavDist.txt",
                     {wav ? linePrinterText(*wav) : kept[0], dist ? linePrinterText(*dist) : kept[1]});
}

void writeMKQcentre() {
    writeContextFile("datv/MKQcentre.txt", {centreLine()});
}

void writeMKQradBC() {
    writeContextFile("datv/MKQradBC.txt", {radBCLine()});
}

void writeIDSource() {
    writeContextFile("datv/IDSource.txt", {g.LComboSource, plainText(g.idsource)});
}

// ---- The block

bool endsWithEnterDataKeyword(const std::string& path) {
    textio::TextReader in;
    if (!in.open(path)) return false;
    std::string line, last;
    bool any = false;
    while (in.readLine(line)) {
        last = line;
        any = true;
    }
    return any && last == history::keywordText(history::Keyword::EnterData);
}

bool writeEnterDataBlock(const history::EnterDataRecord& record) {
    history::EnterDataLines lines = history::enterDataLines(record, g.CurrentDir);
    // The start-up writes the keyword for the first block; every later block brings its own.
    if (!endsWithEnterDataKeyword(g.histoPath))
        lines.history.insert(lines.history.begin(),
                             std::string(history::keywordText(history::Keyword::EnterData)));
    bool ok = history::appendRecord(lines.history);
    if (!ok) log("EnterDataOK_f: the history file " + g.histoPath + " did not take the input");
    if (!history::rewriteFastStart(lines.fastStart)) {
        log("EnterDataOK_f: " + g.fastPath + " could not be rewritten");
        ok = false;
    }
    return ok;
}

// ---- The OK step

int16_t FEnterData::EnterDataOK_f(bool askSeveralFiles) {
    // Files chosen and not read are not validated: the input in force is.
    const chosen_files::InForce inForce;
    log("EnterDataOK_f starts");
    g.lstat = 0;
    writeJournal("EnterDataOK click");

    // The smoothing threshold box has no handler: what it shows is taken now (the value in force while
    // it shows that value's text, or is hidden), and a text that is no number stops the input before
    // anything is kept.
    float tsmooth = g.tsmooth;
    if (g.ismooth == 1 && Tsmooth.Visible() && Tsmooth.Text() != plainText(g.tsmooth)) {
        const std::optional<float> typed = singleOfText(Tsmooth.Text());
        if (!typed) {
            forms::MsgBox("The smoothing threshold \"" + Tsmooth.Text() + "\" is not a number");
            log("EnterDataOK_f ends: the smoothing threshold is not a number");
            return 1;
        }
        tsmooth = *typed;
    }
    // Nor is a calibration threshold that is no finite single taken (the input would record "Infinity",
    // or 0 for a text that is no number).
    if (const std::optional<std::string> why = calThreshRefusal()) {
        forms::MsgBox(*why);
        log("EnterDataOK_f ends: the calibration threshold is no finite number");
        return 1;
    }

    // The water factor and the cadmium constants are those the boxes show, Enter or not; one that is no
    // finite single (or a water factor below 0) stops the input as the threshold does. The batch's use of
    // this step keeps the constants the batch set.
    float constants[] = {g.Fw, g.CadAv, g.CadMon};
    if (!batchInputInForce()) {
        const std::pair<const forms::TextBox*, ContextValue> boxes[] = {
            {&FW, ContextValue::WaterFactor},
            {&TCadAv, ContextValue::CadmiumAverage},
            {&TCadMon, ContextValue::CadmiumMonitor}};
        for (size_t i = 0; i < std::size(boxes); ++i) {
            const TypedNumber n = correctionConstantOfBox(*boxes[i].first, boxes[i].second);
            if (!n.value) {
                forms::MsgBox(n.refusal);
                log("EnterDataOK_f ends: " + n.refusal);
                return 1;
            }
            constants[i] = static_cast<float>(*n.value);
        }
    }

    if (const std::optional<std::string> why = rowsRefusal(*this)) {
        forms::MsgBox(*why);
        log("EnterDataOK_f ends: " + *why);
        return 1;
    }

    // A refused input keeps nothing: the values it took into the per-file table before the check that
    // refused it go back, and the input confirmed before stays in force whole (a store or a curve would
    // take them, which no replay gives back).
    const chosen_files::HeldInput held;
    const int16_t contextOK = g.iContextOK;
    const auto refused = [&](int16_t status) {
        held.putBack();
        g.iContextOK = contextOK;
        return status;
    };

    const int first = g.Nbc + 1; // data file 1
    g.C_Wav(first) = takenText(WData1[0]);
    g.Wav(first) = valueOf(WData1[0]);
    g.EWav = g.Wav(first);
    g.C_Dist(first) = takenText(DData1[0]);
    g.Dist(first) = valueOf(DData1[0]);
    g.EDist = g.Dist(first);
    const std::optional<float> wav = typedValue(WData1[0]), dist = typedValue(DData1[0]);

    const bool fresh = g.iOldProcess == 0 && g.iDemo == 0;
    std::optional<KeptContext> kept;
    if (fresh) {
        g.ECentreX = g.Centre(first);
        g.ECentreY = g.Centre(first + 20);
        kept = keptContext(wav, dist);
    }

    // The context files and the block are built first and written only once the input has passed
    // every check, so that a refused input leaves nothing behind (the next start reads those files).
    // A fast start records no block; a demonstration's are left out by the history's writers.
    const bool recording = g.iOldProcess < 3;
    history::EnterDataRecord record = contextRecord(g.LComboSource);
    record.configuration.tsmooth = tsmooth;
    record.configuration.Fw = constants[0];
    record.configuration.CadAv = constants[1];
    record.configuration.CadMon = constants[2];
    record.configuration.EWav = wav;
    record.configuration.EDist = dist;
    record.iRefFile = g.iRefFile;
    record.iCalFile = g.iCalFile;
    record.iBckFile = g.iBckFile;
    record.newRun = batchInputInForce();

    if (!record.newRun) {
        if (g.iRefFile == 1) {
            const RowBoxes b = roleBoxes(*this, 1);
            NReference.Text(history::shortName(g.C_fn(1)));
            if (!roleRowTaken(b, 1)) {
                log("EnterDataOK_f ends: a reference box is empty");
                return refused(1);
            }
            storeRow(b, 1);
            record.reference = {g.C_fn(1), contextOf(b)};
        }
        if (g.iCalFile == 1) {
            const RowBoxes b = roleBoxes(*this, 2);
            NCalibration.Text(history::shortName(g.C_fn(2)));
            // Status 1 as for the reference: the callers stop on it.
            if (!roleRowTaken(b, 2)) {
                log("EnterDataOK_f ends: a calibration box is empty");
                return refused(1);
            }
            storeRow(b, 2);
            record.calibration = {g.C_fn(2), contextOf(b)};
        }
        if (g.iBckFile == 1) {
            const RowBoxes b = roleBoxes(*this, 3);
            NBackground.Text(history::shortName(g.C_fn(3)));
            if (!roleRowTaken(b, 3)) {
                log("EnterDataOK_f ends: a background box is empty");
                return refused(1);
            }
            storeRow(b, 3);
            record.background = {g.C_fn(3), contextOf(b)};
        }

        // The form has 16 data rows; a serial run treats its files one at a time (ndlu 1).
        const int files = std::min<int32_t>(g.ndlu, kDataRows);
        for (int k = 1; k <= files; ++k) {
            const int r = k - 1, s = g.Nbc + k;
            if (monitorMissing(Mdata1[r].Text())) {
                forms::MsgBox(kMonitorMissing);
                g.lstat = 1;
                log("EnterDataOK_f ends: the monitor of data file " + plainText(k) + " is empty");
                return refused(2);
            }
            const RowBoxes b = dataBoxes(*this, r);
            storeRow(b, s);
            g.Ecell = valueOf(CData1[0]);
            record.dataFiles.push_back({g.C_fn(s), contextOf(b)});
        }
    }

    if (!contextUsable()) {
        g.iContextOK = 0;
        forms::MsgBox("You must enter the wavelength, sample-detector distance, detector cell size");
        forms::MsgBox("wav " + plainText(g.EWav) + "   dist " + plainText(g.EDist) + "   cell " +
                      plainText(g.Ecell));
    } else {
        g.iContextOK = 1;
    }

    if (beamCatcherRefused(radiiInForce())) {
        forms::MsgBox(kNoBeamCatcher);
        log("EnterDataOK_f ends: a beam-catcher radius is 0");
        return refused(3);
    }

    // Data of another source than the data in force begin a new part of the treatment, on the files the
    // form has read: the treatment before goes with its data, as the replay of this input has it.
    if (beginsPart(g.idsource)) {
        beginPartOverFilesRead();
        record.palette = g.PalNameshort; // a model view's palette gave way to the data's
    }
    g.idsourceInForce = g.idsource;

    g.tsmooth = tsmooth;
    g.Fw = constants[0];
    g.CadAv = constants[1];
    g.CadMon = constants[2];
    // An input the correction refuses is not recorded: the files keep what they hold until it is corrected.
    if (recording && !g.histoPath.empty()) InputRecord::awaitCorrection(recordFiles(kept.has_value()));
    if (kept) writeKeptContext(*kept);
    if (recording) writeEnterDataBlock(record);

    inputPreparesSerialRun();
    if (g.ndlu == 1) {
        g.lstat = EnterDatadisplay_f();
    } else if (g.ndlu > 1 && fresh && askSeveralFiles) {
        // Several data files: the several-files dialog asks what to do with them; its choice goes on. It
        // opens beside the input, where it leaves the rows just filled in sight.
        FMult& ask = forms::form<FMult>();
        ask.placeBeside(*this);
        ask.Show();
        severalFilesChoiceAwaited();
    }
    // A replay with several data files displays nothing here: the replay goes on from its own file.

    // The guided tour's help is about the map: an input the correction refused shows none, and the user stays
    // in the input with the refusal.
    if (g.iHelpBeg == 1 && g.iOldProcess == 0 && !correctionRefusedInput()) {
        forms::form<Form3>().Show();
        const std::string nl = kNewLine;
        forms::MsgBox(
            "Display the data as a map" + nl +
            " - you may change how the data are displayed in several ways" + nl +
            " - when the data exhibit a large range it is useful to use a ln(I) or sqrt(I) representation "
            "(top right of the picture)" +
            nl + " - you might also change the colour palette; many palettes are available" + nl +
            " - it is also possible to modify the max and min values of the scale to emphasize an intensity "
            "band" +
            nl +
            " - at this stage you may make a 'hole' in the map to destroy outlying pixels or merely make the "
            "beam catcher bigger" +
            nl + " - on the top left of the picture the 'menu' button gives access to more actions" + nl +
            " - once you are satisfied with the map, click on the 'mask/filter' button" + nl +
            " - this will allow you to select pixels and display them in a more conventional way");
    }
    log("EnterDataOK_f ends");
    return 0;
}

void FEnterData::EnterDataOK_Click() {
    log("EnterDataOK_Click starts");
    g.lstat = EnterDataOK_f();
    g.istat = filesinDir(dataFilePath(1));
    if (g.lstat == 1) EnterDataOK.Cancel(true);
    resumeFastStart();
    log("EnterDataOK_Click ends");
}

void FEnterData::EnterdataOKP_Click() {
    log("EnterDataOKP_Click starts");
    // Several data files take the choice below: nothing is asked.
    g.lstat = EnterDataOK_f(false);
    g.istat = filesinDir(dataFilePath(1));
    if (g.lstat == 1) EnterDataOK.Cancel(true);
    resumeFastStart();
    g.imult = readButtonsMultChoice();
    // A refused input is not displayed: its message stands and the boxes can be mended. So is one data file
    // whose correction the OK's own display refused (the choice would be recorded for an input that is not).
    if (g.lstat == 0 && !(g.ndlu == 1 && correctionRefusedInput())) g.istat = forms::form<FMult>().Cmult_f();
    log("EnterDataOKP_Click ends");
}

bool contextUsable() {
    return g.EWav * g.EDist * g.Ecell != 0;
}

history::EnterDataRecord contextRecord(const std::string& source) {
    history::EnterDataRecord record;
    record.source = source;
    record.intType = g.IntType;
    record.palette = g.PalNameshort;
    history::EnterDataConfiguration& c = record.configuration;
    c.LCWavDist = g.LCWavDist;
    c.ismooth = g.ismooth;
    c.tsmooth = g.tsmooth;
    c.LCCalMeth = g.LCCalMeth;
    c.EWav = g.EWav;
    c.EDist = g.EDist;
    c.ECentreX = g.ECentreX;
    c.ECentreY = g.ECentreY;
    c.EradBC = g.EradBC;
    c.LComboSource = g.LComboSource;
    c.NbSamples = g.NbSamples;
    c.Fw = g.Fw;
    c.CadAv = g.CadAv;
    c.CadMon = g.CadMon;
    c.calThresh = g.calThresh;
    c.inormMonit = g.inormMonit;
    c.binning = g.binning;
    return record;
}

// ---- What the validation refuses

std::optional<InputRefusal> inputRefusal(const history::EnterDataRecord& block) {
    // The batch input's block gives no rows: the data files in force are validated.
    if (block.newRun) {
        if (const std::optional<size_t> file = beamCatcherRefused(radiiInForce()))
            return InputRefusal{3, kNoBeamCatcher, g.Nbc + static_cast<int>(*file) + 1, {}}; // no values line
        return std::nullopt;
    }
    const std::pair<int16_t, const history::RecordedFile*> roles[] = {{block.iRefFile, &block.reference},
                                                                      {block.iCalFile, &block.calibration},
                                                                      {block.iBckFile, &block.background}};
    const auto named = [](const RowTexts& texts, size_t box) {
        return history::contextFieldNamed(valuesLineField(box), texts[box]);
    };
    for (int slot = 1; slot <= 3; ++slot) {
        const auto& [flag, file] = roles[slot - 1];
        if (flag != 1) continue;
        const RowTexts texts = rowTextsOf(file->context);
        if (const std::optional<RowRefusal> refused = roleRowRefusal(slot, texts))
            return InputRefusal{1, refused->message, slot, named(texts, refused->box)};
    }
    std::vector<std::string> radii;
    const int files = std::min<int>(static_cast<int>(block.dataFiles.size()), kDataRows);
    for (int k = 1; k <= files; ++k) {
        const RowTexts texts = rowTextsOf(block.dataFiles[static_cast<size_t>(k - 1)].context);
        if (monitorMissing(texts[0])) return InputRefusal{2, kMonitorMissing, g.Nbc + k, named(texts, 0)};
        if (const std::optional<size_t> box = emptyCentre(texts))
            return InputRefusal{1, emptyCentreMessage("Data file " + plainText(k), *box), g.Nbc + k,
                                named(texts, *box)};
        radii.push_back(texts[7]);
    }
    if (const std::optional<size_t> file = beamCatcherRefused(radii))
        return InputRefusal{3, kNoBeamCatcher, g.Nbc + static_cast<int>(*file) + 1,
                            history::contextFieldNamed(8, radii[*file])};
    return std::nullopt;
}

std::optional<ValueRefusal> okRefusalOfValue(ReadValue kind, const std::string& text, int first, int last) {
    // The batch input's block takes no row of the form: only the radii of its data files are checked.
    const bool rowsTaken = !batchInputInForce();
    const size_t box =
        static_cast<size_t>(std::ranges::find(kReadValueList, kind) - std::begin(kReadValueList));
    const int16_t chosen[] = {g.iRefFile, g.iCalFile, g.iBckFile};
    for (int slot = std::max(first, 1); slot <= std::min(last, 3); ++slot)
        if (rowsTaken && chosen[slot - 1] == 1 && roleBoxRefused(slot, text))
            return ValueRefusal{slot, roleBoxMessage(slot, box)};
    for (int k = 1; k <= std::min<int32_t>(g.ndlu, kDataRows); ++k) {
        const int s = g.Nbc + k;
        if (s < first || s > last) continue;
        if (rowsTaken && kind == ReadValue::Monitor && monitorMissing(text))
            return ValueRefusal{s, kMonitorMissing};
        if (kind == ReadValue::Radius && beamCatcherRefused({text})) return ValueRefusal{s, kNoBeamCatcher};
    }
    return std::nullopt;
}
