#include "app/serial_run.h"

#include "app/history.h"
#include "app/logs.h"
#include "app/seq_steps.h"
#include "fit_setup/fit_form.h"
#include "input_classic/chosen_files.h"
#include "input_classic/fenterdata.h"
#include "input_classic/file_choice.h"
#include "masking/ffilter.h"
#include "platform/clock.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/fmult.h"
#include "reduction/read_files.h"
#include "results/capture.h"
#include "state/program_state.h"
#include "workspace/form3.h"

#include <filesystem>

namespace {

void log(const std::string& text) {
    logLine(text);
}

std::string countsText() {
    return "  nseqrank=" + plainText(g.nseqrank) + "  Nbsamples+1=" + plainText(g.NbSamples + 1);
}

// The folder of a path, with its final separator; "" for a bare name.
std::string folderWithSlash(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string afterFolder(const std::string& path) {
    return path.substr(folderWithSlash(path).size());
}

// The position of `path` in FilesInDir, 0 when it is not there.
int16_t positionInDir(const std::string& path) {
    for (int16_t i = 1; i <= g.nFilesInDir; ++i)
        if (g.FilesInDir(i) == path) return i;
    return 0;
}

const std::string kNotInDir = "The typed filename does not exist in the directory";
const char* const kNewLine = "\n\r";

// The open-file dialog of the classic input on Dir_data; "" when cancelled or when no folder could be
// opened (`failed` tells them apart).
std::string chooseOtherFile(bool& failed) {
    log("In nextprev  Dir_data=" + g.Dir_data);
    forms::CommonDialog& d = forms::form<FEnterData>().CommonDialog1;
    d.Flags = 2626052;
    d.Filter = "Files |*.*";
    d.FilterIndex = 1;
    d.FileName.clear();
    if (!showDataDialog(d, failed)) return {};
    // Several names chosen: the folder, then the names, separated by the character 0; the first counts.
    const std::string& f = d.FileName;
    const size_t nul = f.find('\0');
    if (nul == std::string::npos) return f;
    const size_t end = f.find('\0', nul + 1);
    std::string folder = f.substr(0, nul);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + f.substr(nul + 1, end == std::string::npos ? std::string::npos : end - nul - 1);
}

} // namespace

bool serialRunPlaying() {
    return forms::isLoaded<Form3>() && forms::form<Form3>().TimerSeq.Enabled();
}

bool replayingOrPlaying() {
    return g.iOldProcess > 0 || g.iDemo > 0 || serialRunPlaying();
}

namespace {

// A replay plays the further files of a serial run: its first row is written, its last file not done. The
// steps it plays on them are the run's, which the run recorded none of.
bool replayPlaysRun() {
    return (g.iOldProcess > 0 || g.iDemo > 0) && g.nseqrank >= 2 && g.nseqrank <= g.NbSamples + 1;
}

// "serial run" records the end of the steps of a file as it starts the run.
void recordRunStart() {
    g.lastSeqStep = std::string(seqstep::EndSeq);
    g.istat = storeSeqStep(g.lastSeqStep);
}

} // namespace

bool serialRunGoesOn() {
    return serialRunPlaying() || replayPlaysRun();
}

int16_t storeSeqStep(const std::string& name) {
    if (serialRunGoesOn() || g.seqRunOver) return 0;
    if (g.nSeqSteps >= kMaxSeqSteps) {
        forms::MsgBox("The serial run holds " + plainText(kMaxSeqSteps) + " steps at most: the step " + name +
                      " is not recorded");
        return 1;
    }
    textio::appendLine(g.CurrentDir + "datv/store_seq.txt", name);
    ++g.nSeqSteps;
    g.SeqSteps(g.nSeqSteps) = name;
    return 0;
}

void clearSeqSteps() {
    if (!textio::writeLines(g.CurrentDir + "datv/store_seq.txt", {}))
        log("Cannot empty " + g.CurrentDir + "datv/store_seq.txt");
    g.SeqSteps.fill(std::string());
    g.nSeqSteps = 0;
    g.lastSeqStep = " ";
    g.istepSeq = 0;
}

void prepareSerialRun() {
    // A list that a run was started with ends with its "EndSeq": it is that run's.
    bool started = false;
    for (int16_t i = 1; i <= g.nSeqSteps; ++i) started = started || g.SeqSteps(i) == seqstep::EndSeq;
    if (g.nseqrank != 1 || started) clearSeqSteps();
    g.nseqrank = 1;
    g.seqRunOver = false;
    if (g.nSeqSteps > 0) return;
    // Every run begins its list with the reading of the next file: whether it was prepared by the
    // several-files question or by more than 16 files, which ask none.
    g.istepSeq = 1;
    g.lastSeqStep = std::string(seqstep::DrawMap);
    g.istat = storeSeqStep(g.lastSeqStep);
}

void inputPreparesSerialRun() {
    // As "Serial run" chosen for them would: the run prepared and its button shown.
    if (g.iDataFile == 1 && g.NbSamples > 15 && !serialRunGoesOn()) applyMultChoice(1);
}

void serialRunOver() {
    // A choice made while the run played keeps its files; what it kept of the input in force follows.
    const chosen_files::InForce inForce;
    g.nc(g.Nbc + 1) = g.C_fn(g.Nbc + 1);
    // One file; the rank stays past it, so that "serial run" clicked again only ends the run again.
    g.NbSamples = 0;
    g.ndlu = 1;
    g.seqRunOver = true;
    chosen_files::countInputInForce();
}

void dataInputRead() {
    if (!g.seqRunOver) return;
    g.seqRunOver = false;
    g.nseqrank = 0;
    // "Serial run" as the several-files choice goes with the run: a reading that takes the choice in force
    // (the run viewer's) takes a fresh start's.
    if (g.imult == 1) g.imult = g.imultq = 2;
    if (forms::isLoaded<Form3>()) forms::form<Form3>().Cseq.Visible(false);
}

std::string dataFilePath(int32_t f) {
    if (g.nseqrank > 0 && g.ndlu <= 1) return g.C_fn(g.Nbc + 1);
    const long entry = g.Nbc + f;
    return entry >= g.nc.lbound() && entry <= g.nc.ubound() ? g.nc(entry) : std::string();
}

std::string placeSeqFile(int16_t rank) {
    const std::string path = g.nc(g.Nbc + rank);
    g.C_fn(g.Nbc + 1) = path;
    g.CseqCaption = afterFolder(path);
    forms::form<Form3>().Cseq.Caption(g.CseqCaption);
    return path;
}

namespace {

// Each row of the results table is recorded in the history ("EndSeq" and one line) where the run wrote it,
// so that the replay writes the table the run wrote: the run's first row, which makes the table (the line
// names the file captured last, after which the table is named), a further file's row, and the row of a
// file that could not be read (the line names it).
constexpr std::string_view kFirstRow = "table", kFileRow = "row", kReadErrorRow = "read_error";

void recordSeqRow(std::string_view kind, const std::string& name) {
    const history::Lines record = {std::string(history::keywordText(history::Keyword::EndSeq)),
                                   std::string(kind) + (kind == kFileRow ? "" : " " + name)};
    if (!history::appendRecord(record)) log("The history file did not take the EndSeq record");
}

// The table made with its header, named after the file captured last, then the row of the file in place.
// A copy of the name: the row names seqFileName after the file in place.
void firstSeqRow(std::string capturedLast) {
    if (g.imask == 0) g.SumMaskMonit = 0;
    g.seqFileName = capturedLast;
    g.seqResPath = capture::resultsFileName("Results_", g.seqFileName, clockNow());
    const std::string table = g.CurrentDir + "tmp/" + g.seqResPath;
    const std::string folderMessage = capture::prepareFolder(g.CurrentDir + "tmp/");
    if (!folderMessage.empty() ||
        !textio::writeLines(table, {capture::resultsTableHeader(capture::currentResults(""))}))
        forms::MsgBox(folderMessage.empty() ? "The results table " + table + " cannot be written"
                                            : folderMessage);
    g.istat = forms::form<Form3>().Bimage2_f();
    recordSeqRow(kFirstRow, capturedLast);
}

void fileSeqRow() {
    log("In runsequence TimerCapture.enabled");
    g.istat = forms::form<Form3>().Bimage2_f();
    recordSeqRow(kFileRow, "");
}

void readErrorRow(const std::string& shortName) {
    const std::string table = g.CurrentDir + "tmp/" + g.seqResPath;
    if (g.seqResPath.empty() || !textio::appendLine(table, shortName + " read error"))
        forms::MsgBox("The results table " + table + " cannot be written");
    recordSeqRow(kReadErrorRow, shortName);
}

} // namespace

void endOfFileRow(bool unreadable) {
    if (!unreadable) return fileSeqRow();
    log("In TimerSeq the file could not be read: " + dataFilePath(1));
    readErrorRow(capture::shortDataName(dataFilePath(1)));
}

std::optional<std::string> replaySeqRowRecord(const std::string& line) {
    const size_t blank = line.find(' ');
    const std::string kind = line.substr(0, blank);
    const std::string name = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (kind == kFirstRow) {
        g.nseqrank = 1; // the run starts from its first file
        recordRunStart();
        firstSeqRow(name);
    } else if (kind == kFileRow && name.find_first_not_of(' ') == std::string::npos)
        fileSeqRow();
    else if (kind == kReadErrorRow)
        readErrorRow(name);
    else
        return std::string("the row is none of \"") + std::string(kFirstRow) + "\", \"" +
               std::string(kFileRow) + "\" and \"" + std::string(kReadErrorRow) + "\" followed by a name";
    // The files that follow are put in place by their data input, as the run read them.
    ++g.nseqrank;
    if (g.nseqrank > g.NbSamples + 1) {
        forms::form<Form3>().Cseq.Caption(kind == kFirstRow ? "" : "Serial run");
        serialRunOver();
    } else {
        placeSeqFile(g.nseqrank);
    }
    return std::nullopt;
}

bool replayedRunGoesOnTo(const std::string& path, int16_t lastSample) {
    if (g.iOldProcess <= 0 && g.iDemo <= 0) return false;
    if (g.nseqrank < 1 || g.nseqrank > g.NbSamples || lastSample != g.NbSamples) return false;
    const long next = g.Nbc + g.nseqrank + 1;
    if (next > g.nc.ubound() || path != g.nc(next)) return false;
    // As the run went on: its start recorded (the click), its next file in place.
    if (g.nseqrank == 1) recordRunStart();
    ++g.nseqrank;
    log("The replayed serial run goes on to " + placeSeqFile(g.nseqrank));
    return true;
}

void endReplayedRun() {
    if (g.nseqrank != g.NbSamples + 1) return;
    ++g.nseqrank;
    forms::form<Form3>().Cseq.Caption("Serial run");
    serialRunOver();
}

int16_t runSequence() {
    log(" ");
    log("runSeqence begins" + countsText());
    g.MODEPROG = "0";
    g.nSeqTicks = g.nSeqTickLast = 0;
    Form3& w = forms::form<Form3>();
    if (g.nseqrank == 1) firstSeqRow(g.seqFileName);
    ++g.nseqrank;
    if (g.nseqrank > g.NbSamples + 1) {
        log("runSequence ends" + countsText());
        w.Cseq.Caption("");
        serialRunOver();
        return 0;
    }
    log("In runsequence known filenames:");
    for (int k = 1; k <= 10 && g.Nbc + k <= g.nc.ubound(); ++k) log(g.nc(g.Nbc + k));
    placeSeqFile(g.nseqrank);
    g.iSeqStep = 0;
    // A fit failure of an earlier run stopped the timer; this run ticks again.
    w.TimerSeq.Interval(200);
    w.TimerSeq.Enabled(true);
    return 0;
}

int16_t nextprev() {
    // The file moved to replaces the data file of the input in force; files chosen in the input form and
    // not read stay chosen.
    const chosen_files::InForce inForce;
    if (g.nFilesInDir == 0) forms::MsgBox("No file found in data directory");
    if (g.nFilesInDir == 1) forms::MsgBox("Only 1 file found in data directory");
    std::string path;
    int16_t position = 0;
    if (g.inextfile == 1 || g.inextfile == -1) {
        if (g.nFilesInDir < 2) return 0;
        position = static_cast<int16_t>(g.inFilesDir + g.inextfile);
        if (position > g.nFilesInDir) position = 1;
        if (position < 1) position = g.nFilesInDir;
        path = g.FilesInDir(position);
        log("directory : " + folderWithSlash(path));
    } else if (g.inextfile == 2) {
        const std::string typed = forms::form<Form3>().TotherFile.Text();
        if (typed.empty()) {
            forms::MsgBox("click the   other_file  button  \n\rthen type a  filename  (without path)");
            return 0;
        }
        path = folderWithSlash(dataFilePath(1)) + typed;
        position = typed.find_first_of("/\\") == std::string::npos ? positionInDir(path) : 0;
        if (position == 0) {
            forms::MsgBox(kNotInDir);
            return 0;
        }
    } else if (g.inextfile == 3) {
        bool failed = false;
        path = chooseOtherFile(failed);
        if (path.empty()) return failed ? 0 : 1;
        position = positionInDir(path);
        if (position == 0) {
            // The dialog lets the user browse anywhere; the files stepped through are those of the data
            // folder.
            const std::string dataFolder = folderWithSlash(dataFilePath(1));
            std::error_code ec;
            if (std::filesystem::equivalent(folderWithSlash(path), dataFolder, ec))
                forms::MsgBox(kNotInDir);
            else
                forms::MsgBox("The file must be in the folder of the data:" + std::string(kNewLine) +
                              dataFolder);
            return 0;
        }
    } else {
        return 0;
    }
    g.inFilesDir = position;
    const std::string shortName = afterFolder(path);
    forms::form<FEnterData>().NData[0].Text(shortName);
    g.nc(g.Nbc + 1) = folderWithSlash(path) + shortName;
    g.C_fn(g.Nbc + 1) = g.nc(g.Nbc + 1);
    log("next data file : " + shortName);
    log("directory : " + folderWithSlash(path));
    log("full name : " + path);
    g.istat = rerunProcess();
    return 0;
}

void readInputInForce() {
    const chosen_files::InForce inForce;
    forms::TextBox& box = forms::form<FEnterData>().CData1[0];
    const float cell = g.Ecell;
    const std::string cellText = box.Text();
    CReadFiles_f();
    if (g.lsuccess >= 10) return;
    g.Ecell = cell;
    box.Text(cellText);
}

int16_t rerunProcess() {
    // The stage reached before the new file: reading it starts the treatment over.
    const int16_t reached = g.icod;
    readInputInForce();
    // A file that cannot be read was reported; the rest would work on the data of the previous one.
    if (g.lsuccess >= 10) return 0;
    // Several data files are corrected in the mode chosen for those before them; an input refused said
    // why, and its maps are not corrected: nothing is filtered or fitted on them.
    g.istat = validateInModeInForce();
    if (g.istat != 0) return 0;
    if (reached >= 3) {
        g.istat = forms::form<FFilter>().FCOK_f();
        // The filter said why it failed; a fit would take the curves of the file before.
        if (g.istat != 0) return 0;
    }
    if (reached >= 4) {
        g.istat = forms::form<Form3>().CFit_f();
        forms::form<FFit>().Form_Load();
    }
    return 0;
}
