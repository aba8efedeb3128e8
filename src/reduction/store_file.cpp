#include "reduction/store_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/logs.h"
#include "app/seq_steps.h"
#include "app/serial_run.h"
#include "formats/berlin_writer.h"
#include "formats/orn.h"
#include "formats/read_entry.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"

namespace {

const char* const kNewLine = "\n\r";
constexpr double kLabel2Height = 615; // twips, before the store makes room for its two lines

void log(const std::string& text) {
    g.istat = writeLog(text);
}

std::string shortName(const std::string& path) {
    return path.substr(path.find_last_of("/\\") + 1);
}

// The name, without folder, of data file k (from 1): the file its slot was read from.
std::string dataName(int k) {
    return shortName(g.C_fn(g.Nbc + k));
}

// Data files whose maps the sample stack holds.
int loadedDataFiles() {
    if (g.inxny <= 0) return 0;
    const long fit = g.SampleInt.size() / g.inxny;
    return static_cast<int>(std::clamp<long>(std::min<long>(g.ndlu, fit), 0, 20 - g.Nbc));
}

// The map of data file k in the buffer (values (k - 1) * inxny + 1 ... k * inxny of SampleInt).
void bufferOfDataFile(int k) {
    const long first = static_cast<long>(k - 1) * g.inxny + 1;
    g.buffer.redim(1, g.inxny);
    std::copy_n(&g.SampleInt(first), g.inxny, g.buffer.data());
}

std::string dataFolder() {
    return g.CurrentDir + "data/";
}

// The folder data of the program directory, made when missing.
bool ensureDataFolder() {
    std::error_code ec;
    std::filesystem::create_directories(dataFolder(), ec);
    return std::filesystem::is_directory(dataFolder(), ec);
}

void cannotBeWritten(const std::string& path) {
    const std::string msg = "The file " + path + " cannot be written";
    log("In fStorefile   " + msg);
    forms::MsgBox(msg);
}

const std::string kNoRawOrnData = "No corrected ORN file can be stored: the data are not of a raw ORN file.";

void say(const std::string& msg) {
    log("In fStorefile   " + msg);
    forms::MsgBox(msg);
}

// The raw files of data files 1 .. files, each read for its records; a message when one is missing or is
// not a raw ORN file (nothing is then written).
bool rawRecordsOf(int files, std::vector<OrnRawRecords>& records) {
    records.assign(static_cast<size_t>(files), {});
    for (int k = 1; k <= files; ++k) {
        const std::string path = g.C_fn(g.Nbc + k);
        std::string why;
        const OrnRawStatus status = readOrnRawRecords(path, records[static_cast<size_t>(k - 1)], why);
        if (status == OrnRawStatus::Read) continue;
        say(status == OrnRawStatus::Missing
                ? "The filename : " + path + " cannot be found"
                : kNoRawOrnData + kNewLine + "The data file " + path + ": " + why);
        return false;
    }
    return true;
}

// A corrected ORN file carries the records of the raw ORN files its data were read from: data of another
// format, or of files that are not raw ORN files, are said to be so before a file is named or a file there
// is offered to be replaced.
bool ofRawOrnFiles(int files) {
    if (files > 0 && readerOf(g.idsource) != FVreadORN) {
        const std::string source =
            g.LComboSource.empty() ? "the data source " + plainText(g.idsource) : g.LComboSource;
        say(kNoRawOrnData + kNewLine + "The data file " + g.C_fn(g.Nbc + 1) + " was read as a file of " +
            source + ".");
        return false;
    }
    std::vector<OrnRawRecords> records;
    return rawRecordsOf(files, records);
}

// Mode 1's files, relative to the program directory: data file 1 (or the sum of the added files) under
// storeName(1), each other data file under its own base and the suffix.
std::vector<std::string> ornStoreNames() {
    const int files = g.imult == 3 ? std::min(1, loadedDataFiles()) : loadedDataFiles();
    std::vector<std::string> names;
    for (int k = 1; k <= files; ++k)
        names.push_back(k == 1 ? g.storeName(1) : "data/" + storeBase(dataName(k)) + g.storeSuffix);
    return names;
}

} // namespace

std::string storeBase(const std::string& dataFileName) {
    const size_t dot = dataFileName.rfind('.');
    return dot == std::string::npos ? std::string() : dataFileName.substr(0, dot + 1);
}

std::string berConversionName(const std::string& dataFileName) {
    std::string name = dataFileName;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot + 1 < name.size()) name.erase(dot);
    return "D000" + (name.size() > 2 ? name.substr(2) : std::string()) + ".txt";
}

bool storeSuffixAccepted(const std::string& suffix) {
    return suffix.find_first_of("/\\") == std::string::npos && suffix.find("..") == std::string::npos;
}

fStoreFile::fStoreFile() : forms::Form("fStoreFile") {
    Caption("Form2");
    setGeometryTwips(0, 0, 11790, 6285);

    struct Button {
        forms::CommandButton& button;
        const char* caption;
        double left, top, width;
    };
    const Button buttons[] = {
        {StoreFileORN, "store a corrected ORN file", 120, 480, 4335},
        {StoreFileBerlin, "store a Berlin file", 120, 1080, 4335},
        {StoreFileORNBer, "store a corrected ORN file, Berlin format", 240, 1680, 4215},
        {CconvertORNtoBer, "convert all ORN files to Berlin type", 240, 2280, 4215},
        {CstorefileCancel, "cancel", 1200, 3240, 855},
    };
    for (const Button& b : buttons) {
        b.button.Caption(b.caption);
        b.button.Move(b.left, b.top, b.width, 375);
        b.button.FontBold(true);
    }
    Lstorefile1.Caption("type a new suffix");
    Lstorefile1.Move(5640, 480, 1935, 375);
    Lstorefile1.Alignment(forms::Label::Center);
    Lstorefile1.FontBold(true);
    Lstorefile1.FontSize(9.75);
    Lstorefile1.Visible(false);
    Tstorefile.Move(5760, 960, 1575, 375);
    Tstorefile.Alignment(2);
    Tstorefile.FontBold(true);
    Tstorefile.Visible(false);
    Lstorefile2.Move(5760, 1440, 5535, kLabel2Height);
    Lstorefile2.Alignment(forms::Label::Center);
    Lstorefile2.FontBold(true);
    Lstorefile2.Visible(false);

    StoreFileORN.onClick = [this] { StoreFileORN_Click(); };
    StoreFileBerlin.onClick = [this] { StoreFileBerlin_Click(); };
    StoreFileORNBer.onClick = [this] { StoreFileORNBer_Click(); };
    CconvertORNtoBer.onClick = [this] { CconvertORNtoBer_Click(); };
    CstorefileCancel.onClick = [this] { CstorefileCancel_Click(); };
    Tstorefile.onKeyPress = [this](int& key) { Tstorefile_KeyPress(key); };
}

bool fStoreFile::refusedFor(int16_t mode) const {
    if (loadedDataFiles() == 0 || g.C_fn(g.Nbc + 1).empty()) {
        forms::MsgBox("There is no data file to store: read the data files first");
        return true;
    }
    return (mode == 1 && !ofRawOrnFiles(static_cast<int>(ornStoreNames().size()))) ||
           (mode == 3 && !ofRawOrnFiles(loadedDataFiles()));
}

void fStoreFile::arm(int16_t mode) {
    // What the suffix cannot change is said when the mode is chosen, before a suffix is asked for; the
    // dialog then stays as it was.
    if (refusedFor(mode)) return;
    g.imodeStore = mode;
    Lstorefile1.Visible(true);
    Tstorefile.Visible(true);
}

void fStoreFile::StoreFileORN_Click() {
    arm(1);
}
void fStoreFile::StoreFileBerlin_Click() {
    arm(2);
}
void fStoreFile::StoreFileORNBer_Click() {
    arm(3);
}
void fStoreFile::CconvertORNtoBer_Click() {
    arm(4);
}

void fStoreFile::CstorefileCancel_Click() {
    Hide();
}

void fStoreFile::Tstorefile_KeyPress(int& key) {
    if (key != 13) return;
    key = 0;
    Tstorefile_f();
}

std::vector<std::string> fStoreFile::outputsOfMode() const {
    std::vector<std::string> paths;
    if (g.imodeStore == 1)
        for (const std::string& name : ornStoreNames()) paths.push_back(g.CurrentDir + name);
    if (g.imodeStore == 2) paths.push_back(g.fileNameBer);
    if (g.imodeStore == 3 || g.imodeStore == 4)
        for (int k = 1; k <= loadedDataFiles(); ++k)
            paths.push_back(dataFolder() + berConversionName(dataName(k)));
    return paths;
}

int16_t fStoreFile::Tstorefile_f() {
    // Maps as read are not stored as corrected data.
    if (stopForUncorrectedData()) return kRefused;
    const std::string base = storeBase(dataName(1));
    const std::string suffix = Tstorefile.Text();
    if (suffix.empty() || g.imodeStore < 1 || g.imodeStore > 4) {
        Hide();
        return kStored;
    }
    // The suffix becomes part of a path: it may not lead out of the data folder.
    if (!storeSuffixAccepted(suffix)) {
        forms::MsgBox("The suffix " + suffix + " cannot be used:" + kNewLine +
                      "it may hold neither a folder separator (/ or \\) nor \"..\"");
        return kRefused;
    }
    // Other data may have been read since the mode was chosen: the dialog stays open.
    if (refusedFor(g.imodeStore)) return kRefused;
    if (!ensureDataFolder()) {
        forms::MsgBox("The folder " + dataFolder() + " cannot be created");
        return kRefused;
    }
    g.storeSuffix = suffix;
    g.fileNameBer = dataFolder() + base + suffix;
    g.storeName(1) = "data/" + base + suffix;

    // Nothing already on disk is replaced without the user's word, nor twice in one store.
    const std::vector<std::string> outputs = outputsOfMode();
    std::vector<std::string> existing;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const std::string& p = outputs[i];
        if (std::find(outputs.begin(), outputs.begin() + static_cast<long>(i), p) !=
            outputs.begin() + static_cast<long>(i)) {
            forms::MsgBox("Two data files would be stored under one name:" + std::string(kNewLine) + p);
            return kRefused;
        }
        if (!textio::isWritablePath(p)) {
            cannotBeWritten(p);
            return kRefused;
        }
        if (textio::isOrdinaryFile(p)) existing.push_back(p);
    }
    if (!existing.empty()) {
        std::string question = existing.size() == 1 ? "The file " + existing[0] + " already exists." +
                                                          kNewLine + "Do you want to replace it?"
                                                    : "These files already exist:";
        if (existing.size() > 1) {
            for (const std::string& p : existing) question += kNewLine + p;
            question += std::string(kNewLine) + "Do you want to replace them?";
        }
        if (forms::MsgBox(question, forms::vbYesNo) != forms::vbYes) {
            log("In fStorefile   the files already there are kept");
            return kDeclined;
        }
    }

    Lstorefile2.Visible(true);
    Lstorefile2.Caption("The data file will be stored in " + std::string(kNewLine) + dataFolder() +
                        " as:" + kNewLine + base + suffix);
    Lstorefile2.Height(kLabel2Height + 120);
    bufferOfDataFile(1);
    int16_t status = kStored;
    switch (g.imodeStore) {
    case 1:
        status = StoreFileORN_f();
        break;
    case 2:
        status = StoreFileBerlin_f();
        break;
    case 3:
        status = StoreFileORNBer_f();
        break;
    default:
        status = CconvertORNtoBer_f();
        break;
    }
    Hide();
    return status == 0 ? kStored : kRefused;
}

int16_t fStoreFile::StoreFileORN_f() {
    const std::vector<std::string> names = ornStoreNames();
    const int files = static_cast<int>(names.size());
    std::vector<OrnRawRecords> records;
    if (!rawRecordsOf(files, records)) return 1;
    if (files == 0 || g.storeName(1).empty()) {
        forms::MsgBox("You should input a file name");
        return 1;
    }
    // Added files are stored as one: their sum carries the names of them all.
    if (g.inoirez == 1 && g.imult == 3) {
        g.sSampleFiles.clear();
        for (int k = 1; k <= g.ndlu && k <= 20 - g.Nbc; ++k) g.sSampleFiles += " " + dataName(k);
    }
    int16_t status = 0;
    for (int k = 1; k <= files; ++k) {
        const OrnRawRecords& r = records[static_cast<size_t>(k - 1)];
        g.ORNrec1 = r.rec1;
        g.ORNrec2 = r.rec2;
        g.ORNtrailer = r.trailer;
        if (g.inoirez == 1 && g.imult != 3) g.sSampleFiles = " " + dataName(k);
        bufferOfDataFile(k);
        const std::string path = g.CurrentDir + names[static_cast<size_t>(k - 1)];
        g.nfileStore = static_cast<int16_t>(textio::freeFile());
        if (textio::open(g.nfileStore, path, textio::OpenMode::Output) != textio::OpenStatus::Ok) {
            cannotBeWritten(path);
            status = 1;
            continue;
        }
        FVwriteORNcorr(static_cast<int16_t>(g.Nbc + k));
        const bool written = textio::writer(g.nfileStore)->close();
        textio::close(g.nfileStore);
        if (!written) {
            cannotBeWritten(path);
            status = 1;
        }
    }
    bufferOfDataFile(1);
    return status;
}

int16_t fStoreFile::StoreFileBerlin_f() {
    bufferOfDataFile(1);
    log("In fStoreFile   Berlin file=" + g.fileNameBer);
    const int16_t slot = static_cast<int16_t>(g.Nbc + 1);
    g.Ber_Lambda = plainText(g.Wav(slot));
    g.BerSD = g.Dist(slot);
    if (FVwriteBer3(g.fileNameBer) != 0) {
        cannotBeWritten(g.fileNameBer);
        return 1;
    }
    return 0;
}

int16_t fStoreFile::StoreFileORNBer_f() {
    std::vector<OrnRawRecords> records;
    if (!rawRecordsOf(loadedDataFiles(), records)) return 1;
    if (!records.empty()) {
        g.ORNrec1 = records.back().rec1;
        g.ORNrec2 = records.back().rec2;
        g.ORNtrailer = records.back().trailer;
    }
    g.ConvBer = "yes";
    if (g.Trans(1) != 0 || g.Trans(2) != 0 || g.Trans(3) != 0) g.calibrdat = "C";
    return CconvertORNtoBer_f();
}

int16_t fStoreFile::CconvertORNtoBer_f() {
    g.ConvBer = "yes";
    Lstorefile2.Visible(false);
    log("CconvertORNtoBer_Click  NSeqRank=" + plainText(g.nseqrank) + " C_fn(Nbc+1)=" + g.C_fn(g.Nbc + 1));
    // Only a prepared serial run has further files to convert: in a plain treatment the loaded files are
    // all there is, and a run would read, convert and capture file 1 again.
    const bool serialRun = g.nseqrank > 0;
    if (serialRun && g.lastSeqStep != seqstep::StoreFileAsBer) {
        for (std::string_view step : {seqstep::DrawMap, seqstep::StoreFileAsBer, seqstep::EndSeq}) {
            g.lastSeqStep = std::string(step);
            g.istat = storeSeqStep(g.lastSeqStep);
        }
    }
    const int16_t status = ::CconvertORNtoBer_f();
    if (status != 0) forms::MsgBox("Some of the Berlin files could not be written in " + dataFolder());
    // The serial run then plays the recorded steps on every further data file.
    if (serialRun) g.istat = runSequence();
    return status;
}

int16_t CconvertORNtoBer_f() {
    if (!ensureDataFolder()) {
        log("in CconvertORNtoBer_f  the folder " + dataFolder() + " cannot be created");
        return 1;
    }
    int16_t status = 0;
    const int files = loadedDataFiles();
    for (int i = 1; i <= files; ++i) {
        g.jfcur = static_cast<int16_t>(i);
        const std::string name = dataName(i);
        g.nameFileBer_s = berConversionName(name);
        log("in CconvertORNtoBer_f  nameFileBer_s=" + g.nameFileBer_s);
        bufferOfDataFile(i);
        // The file's own trailer and count sum go with its own counts.
        OrnRawRecords own;
        std::string why;
        if (readOrnRawRecords(g.C_fn(g.Nbc + i), own, why) == OrnRawStatus::Read) {
            g.ORNtrailer = own.trailer;
            g.sumCounts = own.sumCounts;
        }
        if (g.inoirez == 1) g.sSampleFiles = name;
        const std::string path = dataFolder() + g.nameFileBer_s;
        g.nfile = static_cast<int16_t>(textio::freeFile());
        if (textio::open(g.nfile, path, textio::OpenMode::Output) != textio::OpenStatus::Ok) {
            log("in CconvertORNtoBer_f  cannot write " + path);
            status = 1;
            continue;
        }
        const bool converted = FVwriteBerRaw() == 0;
        const bool written = textio::writer(g.nfile)->close();
        textio::close(g.nfile);
        if (!converted || !written) {
            log("in CconvertORNtoBer_f  " + path + " is not complete");
            status = 1;
        }
    }
    if (files > 0) bufferOfDataFile(1);
    return status;
}
