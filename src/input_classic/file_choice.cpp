// Choosing the files of each role: the role buttons and the set-up picture, the open-file dialog, and
// what a choice leaves behind (the per-file table, the journal, the last data folder, the file count).

#include "input_classic/file_choice.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/context_files.h"
#include "app/history.h"
#include "app/logs.h"
#include "input_classic/chosen_files.h"
#include "input_classic/fenterdata.h"
#include "input_classic/layout.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/read_files.h"
#include "state/program_state.h"

namespace {

constexpr int kDataRows = 16;
// Long file names, explorer style, the file must exist, the read-only box hidden; the data files may be
// chosen several at a time.
constexpr long kDialogFlags = 0x281204 & ~forms::CommonDialog::cdlOFNAllowMultiselect;
constexpr long kDataDialogFlags = 0x281204;

void log(const std::string& text) {
    logLine(text);
}

// Files opened by a relative path rely on the program directory being the current one.
void backToProgramDirectory() {
    std::error_code ec;
    std::filesystem::current_path(g.CurrentDir, ec);
    if (ec) log("Cannot make " + g.CurrentDir + " the current directory");
}

// A correction file: reference (slot 1 of the arrays), calibration (2) or background (3).
int32_t chooseRoleFile(FEnterData& f, int slot, forms::TextBox& nameBox, std::string& shortVar) {
    f.CommonDialog1.Flags = kDialogFlags;
    bool failed = false;
    if (!showDataDialog(f.CommonDialog1, failed)) return failed ? 0 : 1;
    const std::string path = f.CommonDialog1.FileName;
    g.C_fn(slot) = path;
    shortVar = history::shortName(path);
    nameBox.Text(shortVar);
    if (slot == 2) f.CCalMethod.Visible(true);
    backToProgramDirectory();
    writeJournal("CalFileName click " + path);
    writeDirFilename();
    return 0;
}

// The ten boxes of data row r.
std::vector<forms::TextBox*> dataRow(FEnterData& f, int r) {
    return {&f.NData[r],  &f.Mdata1[r],     &f.TData1[r],     &f.WData1[r],     &f.DData1[r],
            &f.CData1[r], &f.CentrXData[r], &f.CentrYData[r], &f.CentrSData[r], &f.ThData1[r]};
}

void showColumnLabels(FEnterData& f) {
    for (forms::Label* l : {&f.LFileName, &f.LMonitor, &f.LTrans, &f.LWav, &f.Ldist, &f.LCell, &f.CentrX,
                            &f.CentrY, &f.CentrS, &f.Lthick})
        l->Visible(true);
}

} // namespace

bool showDataDialog(forms::CommonDialog& dialog, bool& failed) {
    failed = false;
    for (g.nerrDir = 0;;) {
        std::error_code ec;
        if (std::filesystem::is_directory(g.Dir_data, ec)) break;
        ++g.nerrDir;
        if (g.nerrDir == 1) {
            g.Dir_data = g.CurrentDir;
        } else if (g.nerrDir == 2) {
            g.Dir_data = "/";
        } else {
            forms::MsgBox("No access possible to the C: directory");
            failed = true;
            return false;
        }
    }
    dialog.InitDir = g.Dir_data;
    return dialog.ShowOpen();
}

// ---- Files of the choice

int16_t readSampleCount() {
    textio::TextReader in;
    std::string line;
    if (!in.open(g.CurrentDir + "datv/NbSamples.txt", kMaxContextBytes) || !in.readLine(line)) return 0;
    // A damaged count is taken as none entered yet: the count is rewritten with the next file.
    return sampleCountOf(line).value_or(0);
}

void writeSampleCount(int n) {
    textio::TextWriter out;
    const std::string path = g.CurrentDir + "datv/NbSamples.txt";
    if (!out.openOutput(path) || (out.printLine(linePrinterText(n)), !out.close()))
        log("Cannot write " + path);
}

void writeDirFilename() {
    textio::TextWriter out;
    const std::string path = g.CurrentDir + "datv/DIR_Filename.txt";
    bool ok = out.openOutput(path);
    if (ok) {
        out.printLine(g.CurrentDir);
        out.printLine(g.Dir_data);
        ok = out.close();
    }
    if (!ok) log("Cannot write " + path);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// ---- Choosers

int32_t FEnterData::RefFileName_f() {
    return chooseRoleFile(*this, 1, NReference, g.sRefFile);
}

int32_t FEnterData::CalFileName_f() {
    return chooseRoleFile(*this, 2, NCalibration, g.sCalFile);
}

int32_t FEnterData::BckFileName_f() {
    return chooseRoleFile(*this, 3, NBackground, g.sBckFile);
}

int16_t FEnterData::DataFileName_f() {
    for (int r = 0; r < kDataRows; ++r)
        for (forms::TextBox* box : dataRow(*this, r)) box->Visible(false);

    if ((g.iOldProcess == 0 || g.iOldProcess == 3) && g.iDemo == 0) {
        log("In Datafilename_f  Dir_data=" + g.Dir_data);
        CommonDialog1.Filter = "Files |*.*";
        CommonDialog1.Flags = kDataDialogFlags;
        bool failed = false;
        if (!showDataDialog(CommonDialog1, failed)) return failed ? 0 : 1;
        log("In DataFileName_f filename=" + CommonDialog1.FileName);
    }
    // Otherwise the name the dialog holds from its last use.
    const std::string name = CommonDialog1.FileName;
    log("In DataFileName_f iOldProcess=" + plainText(g.iOldProcess) + " iDemo=" + plainText(g.iDemo));
    if (name.empty()) return 0;

    // Several files: the folder, then each name, separated by the character 0.
    std::vector<std::string> paths;
    const size_t nul = name.find('\0');
    std::string folder, names = name;
    if (nul != std::string::npos) {
        folder = name.substr(0, nul);
        names = name.substr(nul + 1);
        size_t start = nul + 1;
        while (start <= name.size()) {
            const size_t end = std::min(name.find('\0', start), name.size());
            if (end > start) paths.push_back(folder + "/" + name.substr(start, end - start));
            start = end + 1;
        }
    } else {
        paths.push_back(name);
    }
    g.nta = static_cast<int16_t>(paths.size());
    // The log is a text file: the names are shown a blank apart rather than with the character 0.
    std::ranges::replace(names, '\0', ' ');
    log("In DataFileName_f ib=" + plainText(static_cast<int64_t>(nul == std::string::npos ? 0 : nul + 1)));
    log("In DataFileName_f nextname=" + names + " nta=" + plainText(g.nta));
    log("In DataFileName_f filepath=" + folder);

    for (int i = 1; i <= g.nta; ++i) {
        const std::string& path = paths[static_cast<size_t>(i - 1)];
        log("In DataFileName_f NbSamples=" + plainText(g.NbSamples + 1) + " rank=" + plainText(i) +
            " nextname=" + path);
        const int16_t c = readSampleCount();
        // The list of data paths has room for 996 files after the correction files.
        if (g.Nbc + c + 1 > g.nc.ubound()) {
            forms::MsgBox("No more than " + plainText(g.nc.ubound() - g.Nbc) + " data files can be entered");
            break;
        }
        g.NbSamples = c;
        writeSampleCount(c + 1);
        g.ndlu = g.NbSamples + 1;
        if (g.ndlu > kDataRows) {
            // From the 17th file on the files are treated one at a time, as a serial run.
            g.ndlu = 1;
            g.imult = 1;
        }
        if (c < kDataRows) g.C_fn(g.Nbc + c + 1) = path;
        g.nc(g.Nbc + c + 1) = path;
        g.Dir_data = folderOf(path);
        if (c < kDataRows) NData[c].Text(history::shortName(path));
        backToProgramDirectory();
        writeJournal("DataFileName click " + path);
    }
    writeSampleCount(g.NbSamples + 1);

    if (g.ndlu > 1) CnormMonit.Visible(true);
    const int last = std::min<int>(g.NbSamples >= kDataRows ? 1 : g.NbSamples, kDataRows - 1);
    for (int j = 1; j <= last; ++j)
        for (forms::TextBox* box : dataRow(*this, j)) box->Visible(true);
    writeDirFilename();
    if (g.ndlu > 0)
        for (forms::CommandButton* b :
             {&CReadFiles, &CreadFilesOK, &CreadFilesOKDraw, &DataFileName, &CDeleteFile})
            b->Visible(true);

    // The forced ratios of the embedding; 1 where the file gives none, or one the maps cannot be divided by.
    textio::TextReader ratios;
    const std::string ratiosName = "datv/angsolrB.txt";
    const bool haveRatios = ratios.open(g.CurrentDir + ratiosName);
    for (int i = 1; i <= 3; ++i) {
        float v = 1.0f;
        std::string item;
        if (haveRatios && ratios.readItem(item)) {
            const std::optional<double> read = strictNumber(item);
            if (read && history::takesForcedRatio(static_cast<float>(*read)))
                v = static_cast<float>(*read);
            else
                forms::MsgBox("The forced ratio " + std::to_string(i) + " of " + ratiosName + " must be " +
                              history::forcedRatioRange() + ":  " + item + "; it is taken as 1");
        }
        g.angsolr(i) = v;
    }

    log("In DataFileName_f start EnterDataInit");
    g.lsuccess = Enterdatainit();
    if (g.MODEPROG == "V_QOLMIR2" || g.MODEPROG == "V_QOLMIR1") {
        CReadFiles_f();
        if (g.lsuccess != 10 && g.lsuccess != 11) chosen_files::readInEdit();
    }
    return 0;
}

// ---- Role buttons and the set-up picture

namespace {

// A role button sets its role's flag before the dialog (the chooser and the re-layout read it). A Cancel
// puts the flag back: a dialog that chose nothing leaves the rows as they were, and no empty row is left
// for the validation to refuse. No flag: nothing to set.
class RoleFlag {
public:
    explicit RoleFlag(int16_t* flag) : flag_(flag), before_(flag ? *flag : 0) {
        if (flag_) *flag_ = 1;
    }
    void settle(int32_t chooserStatus) const {
        if (flag_ && chooserStatus == 1) *flag_ = before_;
    }

private:
    int16_t* const flag_;
    const int16_t before_;
};

// A correction role's button: its dialog, then the rows laid out again when a file was taken.
void chooseCorrection(FEnterData& f, const char* roleText, int16_t& flag, int32_t (FEnterData::*chooser)()) {
    const chosen_files::Edit edit;
    g.roleText = roleText;
    const RoleFlag role(&flag);
    g.lstat = (f.*chooser)();
    role.settle(g.lstat);
    if (g.lstat == 0) g.lstat = PosiWindows1();
}

} // namespace

// The data-file chooser hides the data rows while its dialog is open: they come back in their places
// whatever the choice gave (a new file, nothing, a cancel), so that no row is left hidden or unplaced.
void FEnterData::chooseDataFiles(int16_t* roleFlag) {
    const chosen_files::Edit edit;
    const RoleFlag role(roleFlag);
    g.lstat = DataFileName_f();
    role.settle(g.lstat);
    const int32_t placed = PosiWindows1();
    if (g.lstat == 0) g.lstat = placed;
}

void FEnterData::CInSample_Click() {
    g.roleText = "sample";
    chooseDataFiles(&g.iDataFile);
}

void FEnterData::CInSubstract_Click() {
    chooseCorrection(*this, "reference", g.iRefFile, &FEnterData::RefFileName_f);
}

void FEnterData::CInCalibrate_Click() {
    chooseCorrection(*this, "calibration", g.iCalFile, &FEnterData::CalFileName_f);
}

void FEnterData::CInBackground_Click() {
    chooseCorrection(*this, "background", g.iBckFile, &FEnterData::BckFileName_f);
}

void FEnterData::CalFNa_Click() {
    const chosen_files::Edit edit;
    g.lstat = CalFileName_f();
}

void FEnterData::DataFileName_Click() {
    chooseDataFiles();
}

// The picture's four areas stand at fixed pixel places: each bound in twips is divided by screenratio.
void FEnterData::PctSANS1_MouseDown(int button, int shift, double x, double y) {
    showColumnLabels(*this);
    auto bound = [](double twips) { return std::nearbyint(twips / g.screenratio); };
    if (!(x > bound(7200) && y < bound(1670))) return;
    const bool left = x<bound(8540), right = x> bound(8540) && x < bound(9830);
    const bool upper = y > bound(230) && y<bound(930), lower = y> bound(930);
    if (left && upper)
        CInSample_Click();
    else if (left && lower)
        CInCalibrate_Click();
    else if (right && upper)
        CInSubstract_Click();
    else if (right && lower)
        CInBackground_Click();
}
