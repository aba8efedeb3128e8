#include "graphics/palette_choice.h"

#include <QLineEdit>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/context_files.h"
#include "app/history.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/palette.h"
#include "app/serial_run.h"
#include "graphics/colour_index.h"
#include "graphics/fmenumap.h"
#include "graphics/map_renderer.h"
#include "input_classic/display_choice.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

const char* const kNewLine = "\n\r";
constexpr int kEnter = 13;
// A palette is a few kilobytes; anything much larger is no palette.
constexpr std::size_t kMaxPaletteBytes = 1 << 20;

void log(const std::string& text) {
    g.istat = writeLog(text);
}

// The same folder, however the two paths are spelled.
bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

// Which colour-scale box a handler serves.
enum class Limit { Max, Min };

forms::TextBox& boxOf(Form3& w, Limit which) {
    return which == Limit::Max ? w.Tamax2 : w.Tamin;
}

void appendMapParameters(const history::Lines& lines) {
    if (!history::appendRecord(lines)) log("The history file did not take the MAPparameters record");
}

// Appends the "MAPparameters" record of a limit typed into its box to the history file; with
// `alsoSettingsFile` datv/MAPparameters.txt is rewritten with the same two lines.
void recordColourScale(Limit typed, float otherLimit, bool alsoSettingsFile) {
    Form3& w = forms::form<Form3>();
    const history::Lines lines = history::mapParametersRecord(
        colourScaleRecord(typed == Limit::Max, boxOf(w, typed).Text(), otherLimit));
    appendMapParameters(lines);
    if (alsoSettingsFile) writeContextFile("datv/MAPparameters.txt", {lines[0], lines[1]});
}

// Enter in a limit box (full form): the difference limit while the difference map is shown, the data
// limit otherwise; the map is drawn with the typed limits kept.
void limitEntered(Form3& w, Limit which) {
    if (stopForUncorrectedData()) return;
    // The record keeps the text as typed: the limit is the single that text stands for.
    if (const std::optional<float> v = typedSingle(boxOf(w, which).Text())) {
        const bool difference = g.imodel == 3;
        float& max = difference ? g.ImodMax : g.Imax;
        float& min = difference ? g.ImodMin : g.Imin;
        (which == Limit::Max ? max : min) = *v;
        recordColourScale(which, which == Limit::Max ? min : max, true);
        if (which == Limit::Max) {
            w.LXmax.Visible(false);
            w.LYMax.Visible(false);
        }
        g.sAutoScale = "no";
        g.lstat = DRAWMAP();
        g.sAutoScale = "yes";
        recordMapParametersStep();
    }
    w.LabelColScale.Visible(false);
}

// Double click in a limit box (short form): always the data limit, no settings file, no serial step.
void limitTaken(Form3& w, Limit which) {
    if (stopForUncorrectedData()) return;
    if (const std::optional<float> v = typedSingle(boxOf(w, which).Text())) {
        (which == Limit::Max ? g.Imax : g.Imin) = *v;
        recordColourScale(which, which == Limit::Max ? g.Imin : g.Imax, false);
        g.lstat = DRAWMAP();
    }
    w.LabelColScale.Visible(false);
}

void selectWhole(Form3& w, Limit which) {
    if (auto* edit = qobject_cast<QLineEdit*>(boxOf(w, which).widget())) edit->selectAll();
    w.LabelColScale.Visible(false);
}

} // namespace

bool paletteReadable(const std::string& path) {
    textio::TextReader in;
    return in.open(path, kMaxPaletteBytes) && parsePalette(in).complete();
}

std::optional<std::string> recordedPalette(const std::string& field) {
    const auto readable = [](const std::string& name) {
        const bool bareName =
            !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
        return bareName && paletteReadable(paletteFullName(name));
    };
    if (readable(field)) return field;
    std::string withBlanks = field;
    std::ranges::replace(withBlanks, '_', ' ');
    if (readable(withBlanks)) return withBlanks;
    return std::nullopt;
}

std::string recordedPaletteOrShipped(const std::string& field, std::string& why) {
    why.clear();
    if (const std::optional<std::string> palette = recordedPalette(field)) return *palette;
    why = "The palette " + quotedExcerpt(field) +
          " is no palette of the PALETTES folder that can be read: the map is drawn in " + kShippedPalette;
    return kShippedPalette;
}

bool switchPalette(const std::string& name, bool tell) {
    const std::string full = paletteFullName(name);
    if (!paletteReadable(full)) {
        const std::string text = "The palette file   " + full + "   cannot be read: a palette holds three " +
                                 "header items and 256 lines of three numbers from 0 to 255" + kNewLine +
                                 "The palette " + g.PalNameshort + " is kept";
        if (tell)
            forms::MsgBox(text);
        else
            log(text);
        return false;
    }
    g.PalNameshort = name;
    Form3& w = forms::form<Form3>();
    w.TPalName.Text(g.PalNameshort);
    g.PalNamefull = full;
    g.lstat = readPalette();
    g.lstat = colourBar(w.Fmax.Top(), w.Fmax.Height(), w.Tamin.Top());
    if (g.vdcMap0) {
        g.vdcMap0->DrawDataToVirtualDC(g.barIndex, g.wbar, g.hbar);
        g.vdcMap0->PaintMapToDC(w.pct.hDC(), g.xbar, g.ybar);
    }
    w.pct.Refresh();
    return true;
}

PaletteFigures paletteFigures(const std::string& path) {
    PaletteFigures f;
    f.lenfull = static_cast<int32_t>(path.size());
    const std::size_t slash = path.find_last_of('/');
    f.ipos = slash == std::string::npos ? 0 : static_cast<int32_t>(slash + 1);
    f.lenshort = f.lenfull - f.ipos;
    return f;
}

std::string paletteFiguresLine(const PaletteFigures& f) {
    return linePrinterText(f.lenfull) + linePrinterText(f.ipos) + linePrinterText(f.lenshort);
}

history::MapParametersRecord colourScaleRecord(bool maxTyped, const std::string& typed, float otherLimit) {
    // The data-source list of the input form, when it is open; the copy the program keeps of it otherwise.
    const std::string source =
        forms::isLoaded<FEnterData>() ? forms::form<FEnterData>().Datatype.Text() : g.LComboSource;
    // The other box shows its limit rounded (two decimals, or millions): the record takes the number.
    const std::string other = exactSingle(otherLimit);
    return {source,        g.IntType,   g.PalNameshort, maxTyped ? typed : other, maxTyped ? other : typed,
            g.LCScalesMap, g.LCMapUnit, g.LCgridMap};
}

void recordMapSettings() {
    const history::MapParametersRecord now = currentMapParameters();
    textio::TextReader in;
    std::string keyword, line;
    if (in.open(g.CurrentDir + "datv/MAPparameters.txt") && in.readLine(keyword) && in.readLine(line)) {
        if (const std::optional<history::MapParametersRecord> typed = history::parseMapParametersLine(line)) {
            history::MapParametersRecord forRun = now;
            forRun.maximum = typed->maximum;
            forRun.minimum = typed->minimum;
            const history::Lines lines = history::mapParametersRecord(forRun);
            writeContextFile("datv/MAPparameters.txt", {lines[0], lines[1]});
        }
    }
    appendMapParameters(history::mapParametersRecord(now));
}

void recordMapParametersStep() {
    if (g.nseqrank <= 0 || g.lastSeqStep == "MAPparameters") return;
    g.lastSeqStep = "MAPparameters";
    g.istat = storeSeqStep("MAPparameters");
}

// ---- The handlers of the workspace window

int16_t Form3::CD_Palette_f() {
    // The map would be drawn again from maps not corrected yet.
    if (stopForUncorrectedData()) return 0;
    const std::string folder = g.CurrentDir + "PALETTES";
    CommonDialog1.InitDir = folder;
    CommonDialog1.Filter = "Files |*.pal";
    CommonDialog1.FilterIndex = 1;
    CommonDialog1.Flags = 0;
    CommonDialog1.FileName.clear();
    if (!CommonDialog1.ShowOpen()) return 0;

    const std::string chosen = CommonDialog1.FileName;
    const PaletteFigures figures = paletteFigures(chosen);
    const std::string name = chosen.substr(static_cast<std::size_t>(figures.ipos));
    log("CD_Palette_f chosen=" + chosen);
    // Palettes are always read from the program's own folder: a file elsewhere would not be the one used.
    if (name.empty() || !sameFolder(fs::path(chosen).parent_path(), folder)) {
        forms::MsgBox("The palette must be chosen in the folder PALETTES of the program directory:" +
                      std::string(kNewLine) + chosen + kNewLine + "The palette " + g.PalNameshort +
                      " is kept");
        return 0;
    }
    if (!switchPalette(name, true)) return 0;
    writeContextFile("datv/MapPalName.txt", {g.PalNameshort, paletteFiguresLine(figures)});
    g.lstat = DRAWMAP();
    // The map settings' record holds the palette: a replay, and a serial run, show the maps in it.
    recordMapSettings();
    recordMapParametersStep();
    return 0;
}

void Form3::CD_Palette_Click() {
    g.istat = CD_Palette_f();
}

void Form3::CIntType_Click() {
    const std::string type = CIntType.Text();
    if (!isIntensityType(type)) return; // the list offers nothing else
    if (stopForUncorrectedData()) {
        CIntType.Text(g.IntType);
        return;
    }
    g.IntType = type;
    g.lstat = DRAWMAP();
    writeContextFile("datv/MapIntensityType.txt", {g.IntType});
    // The map settings' record holds the intensity type: a replay, and a serial run, show the maps in it.
    recordMapSettings();
}

void Form3::Tamax2_KeyPress(int& key) {
    if (key == kEnter) limitEntered(*this, Limit::Max);
}
void Form3::Tamin_KeyPress(int& key) {
    if (key == kEnter) limitEntered(*this, Limit::Min);
}
void Form3::Tamax2_DblClick() {
    limitTaken(*this, Limit::Max);
}
void Form3::Tamin_DblClick() {
    limitTaken(*this, Limit::Min);
}
void Form3::Tamax2_Click() {
    selectWhole(*this, Limit::Max);
}
void Form3::Tamin_Click() {
    selectWhole(*this, Limit::Min);
}

// Blanks the last map drawn; the next drawing brings it back.
void Form3::Cclear_Click() {
    if (!g.vdcMap) return;
    g.vdcMap->FillArea(0, 0, g.mapAreaW, g.mapAreaH + 200, 0xFFFFFF);
    g.vdcMap->PaintMapToDC(pct.hDC(), g.ipc1x, g.ipc1y);
    pct.Refresh();
}
