/*
 * Gives the members of the global g their start values through small setters, one per area, and
 * reads two tables of datv, with built-in content to fall back on. VRQinit sets constants and
 * picture sizes first, because the map and graph index arrays are dimensioned from them later.
 * freshTreatmentState works within a run: it resets whole state structures, then calls those
 * setters that suit a new treatment. A value added to a setter that both use is therefore reset
 * for a fresh treatment too; one that must outlast a treatment belongs in VRQinit or in a setter
 * that only VRQinit calls.
 */
#include "app/defaults.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/context_files.h"
#include "app/logs.h"
#include "input_classic/options.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

// N(v): the nearest integer, a half going to the even neighbour.
int32_t nearestInt(float v) {
    // nearbyint follows the current rounding mode, which is to nearest even unless changed: 2.5
    // gives 2 and 3.5 gives 4, where std::round would give 3 and 4.
    return static_cast<int32_t>(std::nearbyint(v));
}

// Called by VRQinit only. freshTreatmentState repeats just nseqrank, seqRunOver and istepSeq,
// because calling this would also zero iDemo and iOldProcess and so change the mode of the run in
// progress.
void setRunModeDefaults() {
    g.MODEPROG = "0";
    g.iOldProcess = 0;
    g.iDemo = 0;
    g.iHelpBeg = 0;
    g.ifitReplayed = 0;
    g.nseqrank = 0;
    g.seqRunOver = false;
    g.istepSeq = 0;
    g.sansMode = "SANS1";
}

void setMapDefaults() {
    g.sAutoScale = "yes";
    g.ImodMax = 0;
    g.imodel = 0;
    g.signMD = 1.0f;
    g.MDlabel = "data - model";
    g.sMDgraph = "no";
    g.rangeMD = 0;
    g.igridMap = 0;
    g.iMapUnit = 0;
    g.iscalesMap = 0;
    g.idcalxScalesMap = 0;
    g.LCScalesMap = "Map_scales_off";
    g.LCMapUnit = "Map_Unit:_cell";
    g.LCgridMap = "Map_grid_off";
    g.MenuMapMode = "Scales";
    g.MapScale.fill(1.0f);
    g.MapScaleDone.fill(1.0f);
    g.imapClicked = 0;
    g.ipixclick = 0;
}

void setFontDefaults() {
    g.fontIdx = 0;
    g.fontName = 2; // Arial
    g.fontSize = 8;
    g.fontWeight = 10;
    g.fontStyle = "normal";
    g.fontheight = 8;
}

// Every function slot without a size distribution: one point of factor 1 and weight 1.
void setDistributionDefaults() {
    g.ninteg = 32;
    for (int slot = 1; slot <= 12; ++slot) {
        g.idistrib(slot) = 0;
        g.ipdistrib(slot) = 0;
        g.idisp(slot) = 0;
        for (int p = 1; p <= 256; ++p) {
            // Point 1 holds 1 and points 2 to 256 hold 0 in both tables, so a sum over the points
            // weighted with them reduces to the value at point 1.
            g.cdist(p, slot) = p == 1 ? 1.0f : 0.0f;
            g.bdist(p, slot) = p == 1 ? 1.0f : 0.0f;
        }
    }
    g.idispar.fill(0);
}

// Called by VRQinit only, as the input's context outlasts a treatment; freshTreatmentState resets
// ratioCellDist by itself.
void setContextDefaults() {
    g.Ecell = 1.0f;
    g.Nbc = 4;
    for (auto* texts : {&g.C_fn, &g.C_Monit, &g.C_Trans, &g.C_Wav, &g.C_Dist, &g.C_Thick}) texts->fill("");
    for (auto* values : {&g.Monit, &g.Trans, &g.Wav, &g.Dist, &g.Thick}) values->fill(0);
    g.Centre.fill(0);
    g.C_Centre.fill("");
    g.ratioEmb.fill(1.0f);
    g.CadAv = 0;
    g.CadMon = 0;
    g.iRefFile = g.iCalFile = g.iBckFile = g.iCadFile = g.iDataFile = 0;
    g.wavflag = g.distflag = g.cxflag = g.cyflag = g.radBCflag = 0;
    g.centreOff = 0;
    g.idelFile = 0;
    g.idataNext = 1;
    g.iContextOK = 0;
    g.calibrmark = "RRRRRRRRRR";
    g.calibrdat = "0";
    g.ConvBer = "no";
    // These three, with CadAv and CadMon above, are among the values that UsersSettings copies
    // before a demonstration and puts back after it.
    g.inormMonit = kFreshNormMonit;
    g.binning = kFreshBinning;
    g.calThresh = kFreshCalThresh;
    g.ORNtrailer = "";
    g.calav = 1.0f;
    g.nnormt = 0;
    g.ratioCellDist = 1.0;
    g.FormatMsgShown = 0;
    g.nValidNum = 16;
}

void setFirstGraphDefaults() {
    g.icod = 1;
    g.iscalAbs = 1;
    g.iscalOrdi = 1;
    g.menuScalAbsText = "cell_number";
    g.menuScalOrdiText = "Intensity";
    g.iiq = 1;
    g.iregs = 0;
    g.npcurve = 360;
    g.ierrbar = 1;
    g.iticks = 0;
    g.igrid = 0;
    g.ibacksub = 1;
    g.isubBack = -1;
    g.backValue = 0;
    g.ordiPower = 0;
    g.bckGraph = 0;
}

void setGraphLimits() {
    g.xmin = g.xmax = g.ymin = g.ymax = 0;
    g.xmaxLim = 0;
    for (auto* limits : {&g.xminS, &g.xmaxS, &g.yminS, &g.ymaxS}) limits->fill(0);
    g.graphParKey = " ";
    g.GraphParamSeq = "";
    g.GraphParamSeq2 = "";
}

void setCurveFileDefaults() {
    // All three blocks of 16 get the run 2 to 17, then the first three entries of the first block
    // are replaced. That block reads 4, 2, 3, 5, 6 and so on to 17, while entries 17, 18 and 19
    // stay 2, 3 and 4. The replacements must follow the loop, which would overwrite them.
    for (int k = 1; k <= 16; ++k) g.ifiledraw(k) = g.ifiledraw(16 + k) = g.ifiledraw(32 + k) = k + 1;
    g.ifiledraw(1) = 4;
    g.ifiledraw(2) = 2;
    g.ifiledraw(3) = 3;
}

// The filter definition of a start: no type, symmetry, repeat or coordinates (the filter window shows the
// one last applied, from its file).
void setFilterDefaults() {
    g.filterText.clear();
    g.symText.clear();
    g.repeatText.clear();
    g.isymfil = 0;
    g.nrepeat = 0;
    g.coordText.fill("");
    for (Array1<int32_t>* a : {&g.IXM, &g.JXM, &g.sectorTab}) a->fill(0);
    // This clears entry 24 as well, which setHoleDefaults sets to 2, so this function has to run
    // before that one.
    g.repeatTab.fill(0);
}

void setHoleDefaults() {
    g.imask = 0;
    g.repeatTab(24) = 2.0f;
    g.qext = "OFF";
    g.subpix = "OFF";
    g.icomax = 0;
    g.idebugSector = 0;
    g.ismoothRep = 0;
    g.holeTab.fill(0);
    g.isha = 0;
    g.holeMouse = 0;
    g.itmhole = 0;
    g.inOutHole = 1; // remove the cells inside the holes
    g.iholeDone = 0;
    g.bHoleGo = 0;
}

// Needs mapWH, graphW and graphH to be set already. With the 660 by 660 graph of VRQinit, graphWH
// is 435600.
void setPictureIndexArrays() {
    g.mapIdx.redim(1, g.mapWH, 0);
    g.graphWH = g.graphW * g.graphH;
    g.graphIdx.redim(1, g.graphWH, 0);
}

void setFitDefaults() {
    g.MP = 0;
    g.sFitOn = "no";
    g.nclick0 = 0;
    g.parr.fill(0);
    g.parsave.fill(0);
    g.ipospar.fill(0);
    g.LoadedFunc.fill(0);
    // Set after the fill, which would erase it. The same order matters for parTyped(1), parVshA(1)
    // and multWeight(1) further down, each the one entry that starts at 1.
    g.LoadedFunc(0) = 1;
    g.LoadedPar.fill(0);
    for (int s = 0; s <= 10; ++s) g.nptyp(s) = 0;
    g.iresloaded = 0;
    g.npicsa = 0;
    g.npicsb = 1;
    g.iInputPar = 0;
    g.iparUnload = 0;
    g.iparDebug = 0;
    // The bound comes from sCofactor, but icofac is written with the same index, so it must reach
    // at least as far.
    for (int s = 1; s <= g.sCofactor.ubound(); ++s) {
        g.sCofactor(s) = "1";
        g.icofac(s) = 0;
    }
    for (int s = 1; s <= 5; ++s) {
        g.parTyped(s) = 0;
        g.parVshA(s) = 0;
        g.parVshB(s) = 0;
    }
    g.parTyped(1) = 1.0f;
    g.parVshA(1) = 1.0f;
    g.itilt = 0;
    g.ikresol = 0;
    g.iaresol = 0;
    g.kresol = 0;
    g.aresol = 0;
    g.ifactor1 = 0;
    g.icentrefit = 0;
    g.sCentreFit = "no";
    g.nfuncmax = 0;
    g.iparm = 0;
    g.ipass2 = 0;
    g.iFuncSel = 0;
    g.multWeight.fill(0);
    g.multWeight(1) = 1.0;
}

// The back colour of linked parameters.
constexpr int32_t kLinkedColour = 246 + 256 * 126 + 65536 * 126;

void setRestOfGraphDefaults() {
    g.iunitA1 = 0;
    g.negMsgShown = 0;
    g.ipgrgModel = 0;
    g.ipgrgSave1 = 0;
    g.ipgrgSave2 = 0;
    g.icompcurves = 0;
    g.ifunccurves = 0;
    g.icompmod = 0;
    g.ireuseModel = 0;
    g.ireuseModel2 = 0;
}

void setBatchDefaults() {
    g.irankrow = 1;
    g.lranklast = 0;
    g.iCalcTrans = 0;
}

void setRestOfBatchDefaults() {
    g.iCrun1 = g.iCrun11 = g.iCrun16 = 0;
    g.nselRank = 0;
    g.selRank.fill(0);
    g.thickText.fill("1");
    g.Wnorm = "on";
    g.Dir1DCorr = "data_corr_1D";
    g.suffix1D = ".003";
    g.Step1D = 0;
    g.SameTrans = "off";
    g.iE3first = 0;
    g.itransShown = 0;
    g.inameTyped = 0;
    g.iname0Typed = 0;
    g.greyLevel = 220;
}

// Gamma(k / 10) for k = 1 to 50, to nine decimals.
void fillGammaTable() {
    // The index is ten times the argument: entry 5 is Gamma(0.5) = 1.772453851 and entry 50 is
    // Gamma(5) = 24. It starts at 1 because Gamma has a pole at 0.
    for (int k = 1; k <= 50; ++k) g.gammaTab(k) = std::nearbyint(std::tgamma(k / 10.0) * 1e9) / 1e9;
}

// The installed tables, which stand in for a file that cannot be read.
const std::vector<std::string>& defaultValidChars() {
    // Must keep 50 entries, as parseValidChars asks for 50 lines and readTable does not check the
    // parse of this list. The order counts too: entry k becomes validChars(k).
    static const std::vector<std::string> chars{
        "0", "1", "2", "3", "4", "5", "6", "7", "8",  "9", ".", "-", "+", "E", "e", " ", "D",
        "d", ",", ";", ":", "/", "*", "(", ")", "[",  "]", "<", ">", "=", "%", "#", "&", "$",
        "!", "?", "'", "_", "@", "^", "~", "|", "\\", "{", "}", "`", "x", "X", "h", "H"};
    return chars;
}

const std::vector<std::string>& defaultCurveColours() {
    // Must keep 16 lines in the form that parseCurveColours accepts, for the same reason.
    static const std::vector<std::string> lines{"220 0 0",     "0 0 220",   "0 150 0",     "255 128 0",
                                                "150 0 150",   "0 150 150", "128 64 0",    "255 0 255",
                                                "0 0 0",       "128 128 0", "0 110 255",   "200 0 90",
                                                "100 100 100", "0 200 100", "150 120 255", "230 180 0"};
    return lines;
}

// One entry per whole line, blanks kept; false when the file holds fewer than 50 lines.
bool parseValidChars(textio::TextReader& in, std::array<std::string, 50>& chars) {
    // A failure part of the way leaves the earlier entries filled; readTable then overwrites them
    // from the installed list. Lines after the fiftieth are not read.
    for (std::string& c : chars)
        if (!in.readLine(c)) return false;
    return true;
}

// Line k: red, green and blue of curve k, integers 0 to 255 separated by single blanks; false when a
// line is missing or is not of that form.
bool parseCurveColours(textio::TextReader& in, std::array<int16_t, 48>& colours) {
    for (int k = 1; k <= 16; ++k) {
        std::string line;
        if (!in.readItem(line)) return false;
        const std::vector<std::string> fields = textio::splitFields(line);
        if (fields.size() != 3) return false;
        for (int c = 0; c < 3; ++c) {
            const std::optional<double> v = strictNumber(fields[static_cast<size_t>(c)]);
            // A NaN fails the comparison with its own floor, and infinities fail the range test,
            // so the cast below gets whole numbers from 0 to 255 only.
            if (!v || *v != std::floor(*v) || *v < 0 || *v > 255) return false;
            // Stored by component, not by curve: 16 reds, then 16 greens, then 16 blues. For curve
            // 2 with "0 0 220", the blue 220 goes to index 16 * 2 + 2 - 1 = 33.
            colours[static_cast<size_t>(16 * c + k - 1)] = static_cast<int16_t>(*v);
        }
    }
    return true;
}

// Reads one table of datv. When it cannot be read its installed content stands in for it (and is
// written back), with one message naming the file; false then.
template <class Table, class Parse>
bool readTable(const std::string& relative, const std::vector<std::string>& defaults, const char* fault,
               Table& table, Parse parse) {
    textio::TextReader in;
    std::optional<ContextFault> problem = loadContextFile(relative, in, 0);
    if (!problem && parse(in, table)) return true;
    // A file that loaded but did not parse becomes a fault too, so both kinds of failure take the
    // same path below. A fault from the loading keeps its own description.
    if (!problem) problem = ContextFault{kContextDamaged, "The file   " + relative + "   " + fault};
    // The defaults are joined into file text and go through the same parser, so the table is
    // filled in one way whether the content comes from the file or from the program.
    std::string text;
    for (const std::string& line : defaults) text += line + "\r\n";
    textio::TextReader installed(std::move(text));
    // Runs before the fault is settled and replaces whatever the failed parse left in the table.
    // Its result is not looked at, so the defaults must be well formed.
    parse(installed, table);
    settleContextFault(*problem, relative, defaults);
    return false;
}

bool readValidChars() {
    std::array<std::string, 50> chars;
    const bool ok = readTable("datv/validChar.txt", defaultValidChars(), "holds fewer than 50 lines", chars,
                              parseValidChars);
    // Copied on failure as well, since the table then holds the installed characters. The array
    // counts from 0, validChars from 1.
    for (int k = 1; k <= 50; ++k) g.validChars(k) = chars[static_cast<size_t>(k - 1)];
    return ok;
}

bool readCurveColours() {
    std::array<int16_t, 48> colours{};
    const bool ok = readTable("datv/colourTable.txt", defaultCurveColours(),
                              "holds a line that is not three whole numbers from 0 to 255 separated by "
                              "single blanks",
                              colours, parseCurveColours);
    // The shift by one puts the red of curve k at k, its green at 16 + k and its blue at 32 + k.
    for (int i = 1; i <= 48; ++i) g.curveColors(i) = colours[static_cast<size_t>(i - 1)];
    return ok;
}

} // namespace

// A table that cannot be read does not stop the initialisation: result and failedMessage remember
// the first failure while the remaining defaults are set, and the end of the function puts them
// into ierror and errmess.
int32_t VRQinit() {
    g.errmess = " ";
    g.ierror = 0;
    int32_t result = 0;
    std::string failedMessage;
    g.istat = writeLog("Start of VRQinit");

    g.pi2 = 6.2831855f;
    g.pi2d = 6.28318530717958;
    g.pi4 = 12.566371f;
    g.pi4d = 12.56637061435916;
    g.degrad = g.pi2 / 360.0f;
    g.degrad2 = 3.1415927f / 180.0f;
    g.sqr3 = std::sqrt(3.0);
    g.sqr6 = std::sqrt(6.0);
    g.xfileoffset = 360.0f;

    // form3ratio is read here but not set, so the caller must have given it a value. A ratio of
    // 1.25 gives 787.5 and 712.5, which round to the even neighbours 788 and 712.
    g.mapPanelW = nearestInt(g.form3ratio * 630.0f);
    g.mapSize = nearestInt(g.form3ratio * 570.0f);
    g.graphH = 660;
    g.graphW = 660;

    setRunModeDefaults();
    setFontDefaults();
    setMapDefaults();
    setDistributionDefaults();

    // The code and message are set before the read and cleared on success, so on failure errmess
    // holds this text unless the read has put another there.
    g.ierror = 1;
    g.errmess = "The validchar.text file was not found in the datv directory";
    g.istat = writeLog("In VRinit to read   validchar.txt   file=" + g.dirNameFull + "datv/validChar.txt");
    if (readValidChars()) {
        g.ierror = 0;
        g.errmess = " ";
    } else {
        result = 1;
        failedMessage = g.errmess;
    }

    setContextDefaults();
    setFirstGraphDefaults();
    g.mapAreaW = g.mapPanelW;
    g.mapAreaH = g.mapSize;
    // Narrowed to 16 bits, so the panel must not be wider than 32767 pixels.
    g.mapW = static_cast<int16_t>(g.mapAreaW);
    g.mapH = static_cast<int16_t>(g.mapAreaH);
    g.mapWL = g.mapW;
    g.mapHL = g.mapH;
    // The number of map pixels, from which setPictureIndexArrays dimensions mapIdx; a ratio of 1
    // gives 630 * 570 = 359100.
    g.mapWH = g.mapWL * g.mapHL;
    g.ResultsUnit = "cell unit";
    setGraphLimits();
    g.istat = writeLog("Init point 1");
    g.penWidth = 2;
    g.idashed = 0;
    g.symbsize = 3.0f;

    g.ierror = 2;
    g.errmess = "The colourTable.text file was not found in the datv directory";
    g.istat =
        writeLog("In VRinit to read   colourTable.txt   file=" + g.dirNameFull + "datv/colourTable.txt");
    if (readCurveColours()) {
        g.ierror = 0;
        g.errmess = " ";
    } else if (result == 0) {
        // Reached only when the first table was read; if both fail, code 1 and its message are
        // kept.
        result = 2;
        failedMessage = g.errmess;
    }

    setCurveFileDefaults();
    // The constant packs three bytes, the lowest first: 246, 126 and 126, together 8290038.
    g.colLinked = kLinkedColour;
    setHoleDefaults();
    // Has to come after the map and graph sizes above, which it multiplies or uses as array
    // bounds.
    setPictureIndexArrays();
    g.cellScale = 1.0f;
    g.imult = 2;
    g.imultq = 2;
    setFitDefaults();

    const char* const xWords[] = {"x",     "x*x",   "1/x",    "ln(x)", "y",     "y*y",   "1/y",
                                  "ln(y)", "r",     "r*r",    "1/r",   "ln(r)", "t",     "t*t",
                                  "1/t",   "ln(t)", "Q",      "Q*Q",   "1/Q",   "ln(Q)", "Qx",
                                  "Qx*Qx", "1/Qx",  "ln(Qx)", "Qy",    "Qy*Qy", "1/Qy",  "ln(Qy)"};
    // Seven quantities with four forms each, in the order plain, square, inverse, logarithm. The
    // index is 4 * quantity + form: "1/Q" is 4 * 4 + 2 = 18.
    for (int k = 0; k <= 27; ++k) g.charx(k) = xWords[k];
    const char* const yWords[] = {"Intensity", "Int*Int", "1/Int", "ln(Int)"};
    for (int k = 0; k <= 3; ++k) g.chary(k) = yWords[k];
    g.istat = writeLog("Init point 2");

    setRestOfGraphDefaults();
    // Set here and not in setRestOfGraphDefaults, which freshTreatmentState also calls: there it
    // would overwrite the sketch scale and mode that are kept for the run.
    g.RSscale = 0.005f;
    g.iRSmode = 1;
    setBatchDefaults();
    g.istat = writeLog("Init point 3  end of VRQinit");
    setRestOfBatchDefaults();

    fillGammaTable();
    g.bHoleGo = 0;

    // Needed because the second table's read has since changed ierror and errmess: if only the
    // first failed, the second's success has cleared them.
    if (result != 0) { // the first table that failed keeps its code and message
        g.ierror = static_cast<int16_t>(result);
        g.errmess = failedMessage;
    }
    return result;
}

// Works in three steps whose order matters: copy the values to keep, reset whole structures, then
// put the copies back and run the setters. Anything else in those structures that must survive
// needs a copy here as well.
void freshTreatmentState() {
    // The sketch's scale and mode are the user's for the run; the khi2's threads and its count, the
    // program's.
    const float sketchScale = g.RSscale;
    const int16_t sketchMode = g.iRSmode;
    const PointModel khi2Model = g.khi2Model;
    const int16_t khi2Threads = g.khi2Threads;
    const int32_t khi2ThreadsFrom = g.khi2ThreadsFrom;
    const int64_t evaluations = g.nkhi2Evaluations;
    // What a fit leaves: its table and previous layers, the engine's state, its verdict, errors and the
    // results panel's values.
    static_cast<FitState&>(g) = FitState{};
    // Assigning through a reference to the base replaces that part of g only and leaves its other
    // members alone. A member added to one of these structures is thus reset without further code.
    static_cast<ModelState&>(g) = ModelState{};
    static_cast<Model2DState&>(g) = Model2DState{};
    static_cast<EngineExtraState&>(g) = EngineExtraState{};
    static_cast<FitSetupState&>(g) = FitSetupState{};
    static_cast<ResultsState&>(g) = ResultsState{};
    g.RSscale = sketchScale;
    g.iRSmode = sketchMode;
    g.khi2Model = khi2Model;
    g.khi2Threads = khi2Threads;
    g.khi2ThreadsFrom = khi2ThreadsFrom;
    g.nkhi2Evaluations = evaluations;
    g.colLinked = kLinkedColour;
    // The setters follow the resets because a newly made structure need not hold the start values,
    // such as the 1 in LoadedFunc(0); run earlier, they could be undone.
    setMapDefaults();
    setFontDefaults();
    setDistributionDefaults();
    setFirstGraphDefaults();
    setGraphLimits();
    // No setter covers the typed limits, so they are cleared here.
    g.ylimTyped.fill(0);
    g.iylim = 0;
    setCurveFileDefaults();
    // Before setHoleDefaults, which puts back the 2 in repeatTab(24) that this call clears.
    setFilterDefaults();
    setHoleDefaults();
    g.imult = g.imultq = 2;
    setFitDefaults();
    setRestOfGraphDefaults();
    // Only the serial-run part of setRunModeDefaults, so that iDemo and the rest of the run's mode
    // stay in force.
    g.nseqrank = 0;
    g.seqRunOver = false;
    g.istepSeq = 0;
    // The 1-D model's graph, and the statistics of the cells selected.
    g.modelGraphLists = 0;
    g.modelGraphIiq = g.modelGraphKind = 0;
    g.meanMask = g.variance = g.MSD = g.msdRatio = g.SumMaskMonit = 0;
    // The wavelength and distance of a map, which curves read after it would take for their Q.
    g.pil = 0;
    // Repeated from setContextDefaults, which is not called here because it would also discard the
    // input's file names, centres and corrections.
    g.ratioCellDist = 1.0;
}
