// Restoring the input from an "EnterData" block of a replayed file: every recorded value goes back into
// the program's variables and the boxes of the form, so that the replay's next steps (reading the files,
// OK) work on the recorded input.

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/history.h"
#include "app/logs.h"
#include "app/palette.h"
#include "formats/read_entry.h"
#include "graphics/palette_choice.h"
#include "input_classic/display_choice.h"
#include "input_classic/fenterdata.h"
#include "input_classic/layout.h"
#include "input_classic/options.h"
#include "input_classic/restore.h"
#include "input_classic/source_table.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr int kDataRows = 16;

void log(const std::string& text) {
    logLine(text);
}

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("EnterData block: " + what);
}

std::string need(std::optional<std::string> s, const char* what) {
    if (!s) fail(std::string("the file ends before ") + what);
    return *s;
}

std::vector<std::string> fieldsAtLeast(const std::string& line, size_t n, const char* what) {
    std::vector<std::string> f = history::fieldsOf(line);
    if (f.size() < n) fail(std::string("too few items in ") + what);
    return f;
}

float realOf(const std::string& text, const char* what) {
    const std::optional<double> v = recordNumber(text);
    if (!v) fail(std::string("not a number: ") + what);
    return static_cast<float>(*v);
}

int16_t int16Of(const std::string& text, const char* what) {
    const std::optional<double> v = recordNumber(text);
    const double r = v ? std::nearbyint(*v) : 0;
    if (!v || r < -32768 || r > 32767) fail(std::string("not a 16-bit number: ") + what);
    return static_cast<int16_t>(r);
}

// The recorder writes a blank inside a text as "_". A name the program knows with its underscores (a
// data source, a context source, a calibration method, a palette file) stays as it is; every other
// text gets its blanks back.
bool knownName(const std::string& text) {
    return findSource(text) != nullptr || text == "data_file" || text == "stored_values" ||
           text == "cell_by_cell" || text == "line_column" || isIntensityType(text) ||
           (text.find('/') == std::string::npos && textio::isOrdinaryFile(paletteFullName(text)));
}

std::string recordedText(std::string text) {
    if (text.find('_') == std::string::npos || knownName(text)) return text;
    std::ranges::replace(text, '_', ' ');
    return text;
}

// The nine values of a context line. A line read as an item has lost its trailing blanks, and with
// them the empty texts at its end: those come back empty.
std::vector<std::string> contextTexts(const std::string& line) {
    if (line.empty()) fail("an empty context line");
    std::vector<std::string> f = history::fieldsOf(line);
    f.resize(9);
    for (std::string& text : f) text = recordedText(text);
    return f;
}

// Texts of slot s (1..20 of the arrays), the cell size, and the reals the next steps need at once; the
// monitor and thickness stay texts until the files are read and confirmed. A value text is the box's
// text, which the key handlers keep numeric; an empty one reads as 0.
void restoreSlot(int s, const std::vector<std::string>& v) {
    g.C_Monit(s) = v[0];
    g.C_Trans(s) = v[1];
    g.C_Wav(s) = v[2];
    g.C_Dist(s) = v[3];
    g.Ecell = realOf(v[4], "cell size");
    g.C_Centre(s) = v[5];
    g.C_Centre(s + 20) = v[6];
    g.C_Centre(s + 40) = v[7];
    g.C_Thick(s) = v[8];
    g.Centre(s) = static_cast<float>(valText(v[5]));
    g.Centre(s + 20) = static_cast<float>(valText(v[6]));
    g.Centre(s + 40) = static_cast<float>(valText(v[7]));
    g.Trans(s) = static_cast<float>(valText(v[1]));
    g.Wav(s) = static_cast<float>(valText(v[2]));
    g.Dist(s) = static_cast<float>(valText(v[3]));
    // The recorded values are the user's: they stand for the next read of the slot.
    for (ReadValue k : kReadValueList) noteGiven(static_cast<int16_t>(s), k);
    noteCellGiven();
}

bool isSamplesLine(const std::string& line) {
    const std::vector<std::string> f = history::fieldsOf(line);
    return !f.empty() && f[0] == "Samples";
}

bool flagged(const std::string& line, const char* word) {
    const std::vector<std::string> f = history::fieldsOf(line);
    return f.size() >= 2 && f[0] == word && f[1] == "1";
}

} // namespace

int16_t FEnterData::restoreEnterData_f() {
    if (replayBlock == nullptr) fail("no replayed file is open");
    return restoreEnterData_f(*replayBlock);
}

int16_t FEnterData::restoreEnterData_f(history::ReplayReader& in) {
    const std::string first = need(in.item(), "the source line");
    if (first.empty()) {
        forms::MsgBox("In Enterdata oldprocess the next line is empty");
        return 1;
    }
    std::vector<std::string> source = fieldsAtLeast(first, 3, "the source line");
    std::string paletteLost;
    const std::string palette = recordedPaletteOrShipped(source[2], paletteLost);
    for (std::string& text : source) text = recordedText(text);
    Datatype.Text(source[0]);
    EnterData.Caption("Enter data   " + Datatype.Text() + "  format");
    workspaceUnshown().CIntType.Text(source[1]);
    g.IntType = source[1];
    // The palette the block names is the one the map is drawn in, its box shows and the records name,
    // whatever palette the workspace window took as it loaded (the folder's last choice). One that cannot
    // be read gives way to the shipped palette, which the user is told and the records then name: the
    // colours change, not the treatment.
    if (!paletteLost.empty()) {
        forms::MsgBox(paletteLost);
        log("Enterdata: " + paletteLost);
    }
    if (!switchPalette(palette, false))
        log("Enterdata: the palette " + palette + " cannot be read, " + g.PalNameshort + " is kept");

    need(in.item(), "the Files line");
    g.LComboSource = source[0];
    need(in.item(), "the Configuration line");

    const std::string configLine = need(in.item(), "the configuration line");
    const std::optional<history::EnterDataConfiguration> c = history::parseConfigurationLine(configLine);
    if (!c) fail("the configuration line does not read");
    const std::vector<std::string> config = history::fieldsOf(configLine);
    g.LCWavDist = recordedText(c->LCWavDist);
    g.ismooth = c->ismooth;
    g.tsmooth = c->tsmooth;
    g.LCCalMeth = recordedText(c->LCCalMeth);
    // A context value never set was recorded empty: it stays as it is.
    if (c->EWav) g.EWav = *c->EWav;
    if (c->EDist) g.EDist = *c->EDist;
    if (c->ECentreX) g.ECentreX = *c->ECentreX;
    if (c->ECentreY) g.ECentreY = *c->ECentreY;
    if (c->EradBC) g.EradBC = *c->EradBC;
    g.LComboSource = recordedText(c->LComboSource);
    g.NbSamples = c->NbSamples;
    FW.Text(config[11]);
    TCadAv.Text(config[12]);
    TCadMon.Text(config[13]);
    g.Fw = c->Fw == 0 ? 1.0f : c->Fw;
    g.CadAv = c->CadAv;
    g.CadMon = c->CadMon;
    // A block of older programs holds no settings of the corrections: it was treated with the threshold
    // 0 and the normalisation and binning a program starts with, and replays so.
    g.calThresh = c->calThresh.value_or(0.0f);
    g.inormMonit = c->inormMonit.value_or(kFreshNormMonit);
    g.binning = c->binning.value_or(kFreshBinning);
    showSettingsInForce();

    Datatype.Text(g.LComboSource);
    EnterData.Caption("Enter data   " + Datatype.Text() + "  format");
    g.istat = sourceIdOf();

    // A block recorded while the batch input was open goes from "Reference" straight to
    // "Samples number": the role sections and the data files are the batch input's.
    std::optional<std::string> samples;
    const std::string reference = need(in.line(), "the Reference line");
    if (flagged(reference, "Reference")) {
        const std::string path = need(in.line(), "the reference path");
        if (isSamplesLine(path)) {
            samples = path;
        } else {
            g.iRefFile = 1;
            const history::PathLine p = history::parsePathLine(path, g.CurrentDir);
            g.C_fn(1) = p.path;
            g.nc(1) = g.C_fn(1);
            NReference.Text(p.name);
            const std::vector<std::string> v = contextTexts(need(in.item(), "the reference values"));
            restoreSlot(1, v);
            MReference.Text(v[0]);
            TReference.Text(v[1]);
            Wreference.Text(v[2]);
            DReference.Text(v[3]);
            ThReference.Text(v[8]);
            CentrXReference.Text(v[5]);
            CentrYReference.Text(v[6]);
            CentrSReference.Text(v[7]);
        }
    }
    if (!samples) {
        const std::string calibration = need(in.item(), "the Calibration line");
        if (isSamplesLine(calibration)) {
            samples = calibration;
        } else {
            // The block gives every role, a role it has no file for included: whatever an earlier input
            // or block chose goes.
            if (!flagged(reference, "Reference")) clearRole(*this, 1);
            if (flagged(calibration, "Calibration")) {
                g.iCalFile = 1;
                const history::PathLine p =
                    history::parsePathLine(need(in.line(), "the calibration path"), g.CurrentDir);
                g.C_fn(2) = p.path;
                g.nc(2) = g.C_fn(2);
                NCalibration.Text(p.name);
                restoreSlot(2, contextTexts(need(in.line(), "the calibration values")));
            } else {
                clearRole(*this, 2);
            }
            const std::string background = need(in.line(), "the Background line");
            if (flagged(background, "Background")) {
                g.iBckFile = 1;
                const history::PathLine p =
                    history::parsePathLine(need(in.line(), "the background path"), g.CurrentDir);
                g.C_fn(3) = p.path;
                g.nc(3) = g.C_fn(3);
                NBackground.Text(p.name);
                restoreSlot(3, contextTexts(need(in.line(), "the background values")));
            } else {
                clearRole(*this, 3);
            }
        }
    }
    const bool newRun = samples.has_value();
    g.lstat = PosiWindows1();

    if (!samples) samples = need(in.line(), "the Samples number line");
    if (isSamplesLine(*samples)) {
        const std::vector<std::string> f = fieldsAtLeast(*samples, 3, "the Samples number line");
        const int16_t count = int16Of(f[2], "the number of data files");
        if (g.iOldProcess == 3) {
            // A fast start asks for new data files: the block holds none.
            g.istat = Enterdatainit();
            g.NbSamples = static_cast<int16_t>(count - 1);
        } else {
            g.iDataFile = 1;
            g.NbSamples = static_cast<int16_t>(count - 1);
            for (int i = 0; history::moreDataSections(in, i, count, newRun); ++i) {
                g.ndlu = i + 1;
                const int s = g.Nbc + i + 1;
                const history::PathLine p =
                    history::parsePathLine(need(in.line(), "a data file's path"), g.CurrentDir);
                g.C_fn(s) = p.path;
                g.nc(g.Nbc + i + 1) = g.C_fn(s);
                NData[i].Text(p.name);
                const std::vector<std::string> v = contextTexts(need(in.item(), "a data file's values"));
                Mdata1[i].Text(v[0]);
                TData1[i].Text(v[1]);
                WData1[i].Text(v[2]);
                DData1[i].Text(v[3]);
                CData1[i].Text(v[4]);
                CentrXData[i].Text(v[5]);
                CentrYData[i].Text(v[6]);
                CentrSData[i].Text(v[7]);
                ThData1[i].Text(v[8]);
                TData1[i].Visible(true);
                restoreSlot(s, v);
            }
            g.lsuccess = Enterdatainit();
        }
    }
    g.lstat = PosiWindows1();
    log("Enterdata  NbSamples=" + plainText(g.NbSamples));
    return 0;
}

ReadingSet readingSetOf(const history::EnterDataRecord& block) {
    ReadingSet set;
    for (int s = 1; s <= 20; ++s) set.paths[static_cast<size_t>(s)] = g.C_fn(s);
    set.ndlu = g.ndlu;
    if (!block.newRun) {
        set.paths[1] = block.iRefFile == 1 ? block.reference.path : "";
        set.paths[2] = block.iCalFile == 1 ? block.calibration.path : "";
        set.paths[3] = block.iBckFile == 1 ? block.background.path : "";
        const size_t files = std::min<size_t>(block.dataFiles.size(), kDataRows);
        for (size_t i = 0; i < files; ++i) set.paths[g.Nbc + 1 + i] = block.dataFiles[i].path;
        if (files > 0) set.ndlu = static_cast<int32_t>(files);
    }
    const DataSource* source = findSource(block.configuration.LComboSource);
    set.idsource = source != nullptr ? source->id : g.idsource;
    set.binning = block.configuration.binning.value_or(kFreshBinning);
    return set;
}
