// Names of the batch: by the open-file dialog, by first and last run number, from acquisition command
// files.

#include "input_batch/name_input.h"

#include <algorithm>
#include <initializer_list>

#include "app/context_files.h"
#include "app/logs.h"
#include "app/value_ranges.h"
#include "formats/read_entry.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/frun.h"
#include "input_batch/run_table.h"
#include "input_classic/file_choice.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace batchnames {

std::string padZeros(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}

std::string padNumberFormat(const std::string& text, int16_t idsource) {
    if (idsource == 1 || idsource == 2) return padZeros(text, 4);
    if (idsource == 8) return padZeros(text, 7);
    return text;
}

DialogSelection splitDialogReturn(const std::string& returned) {
    DialogSelection s;
    if (returned.empty()) return s;
    const std::size_t nul = returned.find('\0');
    if (nul == std::string::npos) {
        const std::size_t slash = returned.rfind('/');
        s.folder = slash == std::string::npos ? std::string() : returned.substr(0, slash);
        s.paths.push_back(returned);
        return s;
    }
    s.several = true;
    s.folder = returned.substr(0, nul);
    for (std::size_t start = nul + 1; start <= returned.size();) {
        const std::size_t end = std::min(returned.find('\0', start), returned.size());
        if (end > start) s.paths.push_back(s.folder + "/" + returned.substr(start, end - start));
        start = end + 1;
    }
    return s;
}

RunName splitRunName(const std::string& shortName, int16_t idsource) {
    RunName r;
    const std::size_t dot = shortName.rfind('.');
    const std::string base = dot == std::string::npos ? shortName : shortName.substr(0, dot);
    if (dot != std::string::npos) r.suffix = shortName.substr(dot);
    const std::string two = base.substr(0, 2);
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    const std::string low{two.size() == 2 ? std::string{lower(two[0]), lower(two[1])} : two};
    if (low == "kq" || low == "ke" || two == "MO") r.digits = 4;
    if (two == "D0") r.digits = 7;
    const std::size_t cut = (idsource == 1 || idsource == 2) ? 2 : idsource == 8 ? 1 : 0;
    r.prefix = base.substr(0, std::min(cut, base.size()));
    r.run = base.substr(r.prefix.size());
    return r;
}

namespace {

// A run number as typed: digits only (blanks around allowed), at most seven of them.
std::optional<long> runNumber(const std::string& text) {
    const std::size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) return std::nullopt;
    const std::string digits = text.substr(b, text.find_last_not_of(' ') - b + 1);
    if (digits.size() > 7 || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stol(digits);
}

} // namespace

NumberRange firstLastNames(const std::string& firstText, const std::string& lastText) {
    NumberRange r;
    const std::optional<long> first = runNumber(firstText), last = runNumber(lastText);
    if (!first || !last) {
        r.message = "The first and the last file index should be run numbers of at most 7 digits";
        return r;
    }
    if (*last < *first) {
        r.message = "The last file index should be larger than that of the first file";
        return r;
    }
    if (*last - *first + 1 > kMaxNames) {
        r.message = "There are too many files";
        return r;
    }
    for (long k = *first; k <= *last; ++k) r.names.push_back(padZeros(std::to_string(k), 7));
    return r;
}

namespace {

// The pieces of a text cut at every occurrence of the separator, from the left without overlap.
std::vector<std::string> cutAt(const std::string& text, const std::string& sep) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + sep.size())
        pieces.push_back(text.substr(start, at - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

} // namespace

std::vector<std::string> nameLinePieces(const std::string& line) {
    return cutAt(line, std::string(5, ' '));
}

std::string commandSuffix(const std::string& piece) {
    switch (piece.size()) {
    case 1:
        return ".00" + piece;
    case 2:
        return ".0" + piece;
    case 3:
        return "." + piece;
    default:
        return piece;
    }
}

namespace {

std::string piece(const std::vector<std::string>& pieces, std::size_t k) {
    return k < pieces.size() ? pieces[k] : std::string();
}

// An item of a command file, with the line it stands on (from 1).
struct Item {
    std::string text;
    std::size_t line;
};

// The items of the command part, read one after the other; none past the last finish item.
class Items {
public:
    Items(std::vector<Item> items, std::size_t end) : items_(std::move(items)), end_(end) {}
    bool next(std::string& item) {
        if (pos_ >= end_) return false;
        line_ = items_[pos_].line;
        item = items_[pos_++].text;
        return true;
    }
    // The line of the item read last.
    std::size_t line() const { return line_; }

private:
    std::vector<Item> items_;
    std::size_t end_, pos_ = 0, line_ = 0;
};

bool allDigits(const std::string& s) {
    return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

constexpr std::string_view kFinished = "*Execution finished:";
constexpr std::string_view kEndOfCommands = "*End of command file.";
constexpr std::string_view kWrittenName = "*             D0";

} // namespace

CommandFile parseCommandFile(const std::string& text) {
    CommandFile file;
    std::vector<Item> all;
    textio::TextReader reader(text);
    std::size_t end = 0, line = 1, counted = 0;
    for (std::string item;;) {
        const std::size_t start = reader.position();
        if (!reader.readItem(item)) break;
        // The line of the item: the line ends before where it starts.
        line += static_cast<std::size_t>(std::count(text.begin() + static_cast<long>(counted),
                                                    text.begin() + static_cast<long>(start), '\n'));
        counted = start;
        all.push_back({item, line});
        if (item.starts_with(kFinished)) end = all.size();
    }
    auto refuse = [&file](std::size_t at, const std::string& why) {
        file.refusal = "line " + std::to_string(at) + ": " + why;
        file.blocks.clear();
        return file;
    };
    if (end == 0) {
        const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
                                  (text.empty() || text.back() == '\n' ? 0 : 1);
        return refuse(lines, "the file ends without the line \"" + std::string(kFinished) +
                                 "\": it is not whole (cut short?)");
    }
    // The whole line of an item: a value cut at a comma is seen whole.
    auto lineText = [&text](std::size_t number) {
        std::size_t at = 0;
        for (std::size_t k = 1; k < number && at != std::string::npos; ++k) {
            at = text.find('\n', at);
            if (at != std::string::npos) ++at;
        }
        if (at == std::string::npos) return std::string();
        std::string l = text.substr(at, text.find('\n', at) - at);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        return l;
    };
    Items items(std::move(all), end);

    std::string sep, item;
    bool logPart = false, firstSample = true;
    std::optional<std::string> roleSuffix;
    std::optional<std::string> fault; // why the block read last cannot be taken, with its line
    // Name lines up to "End", each cut into its pieces; false when the file ends first. `runPiece` is the
    // piece that holds the run number: a piece there that is no run number refuses the file.
    auto nameLines = [&](std::size_t runPiece, auto&& onLine) {
        for (std::string l;;) {
            // The finish line ends the commands: a block still open there has lost its "End".
            if (!items.next(l) || l.starts_with(kFinished)) return false;
            if (l == "End") return true;
            const std::vector<std::string> p = nameLinePieces(l);
            const std::string run = piece(p, runPiece);
            if (!fault && (l.starts_with("DataType=") || l.starts_with("*Data type:")))
                fault = "line " + std::to_string(items.line()) + ": \"" + excerpt(l) +
                        "\" stands among the runs of a block: the \"End\" of the block is missing";
            else if (!fault && !run.empty() && !allDigits(run))
                fault =
                    "line " + std::to_string(items.line()) + ": \"" + excerpt(run) + "\" is not a run number";
            onLine(p);
        }
    };
    // The item after a header: "Transmission" + separator + value, the value taken from the whole line.
    auto transmission = [&](CommandBlock& b) {
        std::string t;
        if (!items.next(t)) return false;
        const std::vector<std::string> p = cutAt(t, sep);
        if (piece(p, 0) != "Transmission") return true;
        const std::string whole = lineText(items.line());
        const std::size_t at = whole.find(sep);
        std::string value = at == std::string::npos ? std::string() : whole.substr(at + sep.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
        if (value.empty()) {
            if (!fault)
                fault = "line " + std::to_string(items.line()) + ": the transmission of the block \"" +
                        b.value + "\" is empty";
            return true;
        }
        // A sample's block gives a rank's transmission: a rank is corrected as a data file.
        const ValueEntry entry = b.kind == CommandBlock::Sample ? kRankTransmission : ValueEntry::Any;
        if (TypedNumber n = checkContextValue(ContextValue::Transmission, value, entry); !n.value) {
            if (const std::size_t v = n.refusal.rfind(value); v != std::string::npos)
                n.refusal.replace(v, value.size(), excerpt(value));
            if (!fault)
                fault = "line " + std::to_string(items.line()) + ": the transmission of the block \"" +
                        b.value + "\": " + n.refusal;
            return true;
        }
        b.transmission = value;
        return true;
    };

    while (items.next(item)) {
        if (item.starts_with(kEndOfCommands)) {
            logPart = true;
            file.corrNames.clear();
            continue;
        }
        if (item.starts_with(kFinished)) break;
        if (item.empty()) continue;
        if (logPart) {
            if (item.starts_with(kWrittenName)) file.corrNames.push_back(item.substr(14, 12));
            continue;
        }
        std::string value;
        if (item.starts_with("DataType=")) {
            sep = "=";
        } else if (item.starts_with("*Data type:")) {
            sep = ": ";
        } else {
            continue;
        }
        const std::size_t at = item.find(sep);
        value = at == std::string::npos ? std::string() : item.substr(at + sep.size());
        if (sep == ": ") value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();

        CommandBlock b;
        b.value = value;
        bool ok = true;
        if (value == "Cadmium" || value == "EmptyHole") {
            const bool emptyHole = value == "EmptyHole";
            b.kind = emptyHole ? CommandBlock::EmptyHole : CommandBlock::Cadmium;
            std::string a, second;
            ok = items.next(a) && items.next(second);
            b.notUsed = ok && second == "*not used.";
            if (ok && !b.notUsed)
                ok = nameLines(emptyHole ? 1 : 0, [&](const std::vector<std::string>& p) {
                    const std::string run = piece(p, emptyHole ? 1 : 0);
                    const std::string suffix = piece(p, emptyHole ? 2 : 1);
                    if (!run.empty()) b.names.push_back(padZeros(run, 7));
                    if (!roleSuffix && !run.empty() && !suffix.empty())
                        roleSuffix = commandSuffix(emptyHole ? padZeros(suffix, 3) : suffix);
                });
        } else if (value == "SampleBackground" || value == "Water" || value == "WaterBackground") {
            b.kind = CommandBlock::Role;
            ok = transmission(b);
            for (int k = 0; ok && k < 3; ++k) {
                std::string skip;
                ok = items.next(skip);
                if (skip.empty() || skip.starts_with("*  Run")) break;
            }
            if (ok)
                ok = nameLines(0, [&](const std::vector<std::string>& p) {
                    if (piece(p, 0).empty()) return;
                    b.names.push_back(padZeros(p[0], 7));
                    if (!roleSuffix && !piece(p, 1).empty()) roleSuffix = commandSuffix(p[1]);
                });
        } else if (value == "Sample") {
            b.kind = CommandBlock::Sample;
            ok = transmission(b);
            for (int k = 0; ok && k < 20; ++k) {
                std::string skip;
                ok = items.next(skip);
                if (skip.starts_with("*  Run") || skip.starts_with("*    Read")) break;
            }
            if (ok)
                ok = nameLines(0, [&](const std::vector<std::string>& p) {
                    if (piece(p, 0).empty()) return;
                    b.names.push_back(padZeros(p[0], 7));
                    if (firstSample) {
                        file.suffix = commandSuffix(piece(p, 1));
                        file.samplePrefix = true;
                    }
                });
            firstSample = false;
        }
        if (fault) {
            file.refusal = *fault;
            file.blocks.clear();
            return file;
        }
        if (!ok)
            return refuse(items.line(), "the commands end inside a block of \"" + excerpt(value) +
                                            "\": its line \"End\" is missing");
        file.blocks.push_back(std::move(b));
    }
    if (!file.suffix) file.suffix = roleSuffix;
    return file;
}

} // namespace batchnames

using namespace batchnames;

namespace {

void log(const std::string& text) {
    logLine(text);
}

// A command file is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxCommandFileBytes = 16u << 20;

// The last data folder from datv/DIR_Filename.txt (its second line, taken whole). The program directory
// of the first line is the one this program run found itself: it is not taken from the file.
void readDirFilename() {
    textio::TextReader in;
    std::string programDir, dataDir;
    if (in.open(g.CurrentDir + "datv/DIR_Filename.txt", kMaxContextBytes) && in.readLine(programDir) &&
        in.readLine(dataDir))
        g.Dir_data = dataDir;
}

std::string afterLastSlash(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Data files chosen in the dialog: their run numbers become the pending names.
void takeDataNames(FEnterdata3& f, const DialogSelection& sel) {
    g.nta = static_cast<int16_t>(sel.paths.size());
    std::string names;
    for (const std::string& p : sel.paths) names += (names.empty() ? "" : " ") + afterLastSlash(p);
    log("In inputdb satndard input");
    log("In inputDB nextname=" + names + " nta=" + plainText(g.nta));
    log("In inputDB filepath=" + sel.folder);

    g.nameSuffix.clear();
    std::string first, last;
    for (int i = 1; i <= g.nta; ++i) {
        const std::string& path = sel.paths[static_cast<std::size_t>(i - 1)];
        g.NbSamples = static_cast<int16_t>(i);
        log("In DataFileName_f NbSamples=" + plainText(g.NbSamples) + " rank=" + plainText(i) +
            " nextname=" + path);
        g.ndlu = i > 16 ? 1 : i;
        g.nc(i) = path;
        if (i <= 20) g.C_fn(i) = path;
        g.Dir_data = g.batchDir = folderOf(path);
        const RunName rn = splitRunName(afterLastSlash(path), g.batchSource);
        if (rn.digits != 0) g.batchDigits = rn.digits;
        g.pendingNames(i) = rn.run;
        g.namePrefix = rn.prefix;
        g.nameSuffix = rn.suffix;
        if (i == 1) {
            first = rn.run;
            writeDirFilename();
            log("In inputDB print Dir_data=" + g.Dir_data);
        }
        if (i == g.nta) last = rn.run;
    }
    f.Tfirstfile.Text(lastTen(first));
    f.Tlastfile.Text(lastTen(last));
    f.Tsuffix.Text(g.nameSuffix);
    f.Tprefix.Text(g.namePrefix);
    f.Tpath.Text(g.batchDir);
    if (!textio::writeLines(g.CurrentDir + "datv/last_data_input.txt",
                            {first + " " + last + " " + g.nameSuffix + " " + g.namePrefix + " "}))
        log("Cannot write datv/last_data_input.txt");
    writeDirFilename();
}

// Places what waits with the placement state in force, as a role button would.
void placePending(FEnterdata3& f) {
    log("In inputdb .sca .scb input start sample input");
    f.inputdataE3();
}

void setPending(const std::vector<std::string>& names, std::size_t room) {
    const std::size_t n = std::min({names.size(), room, static_cast<std::size_t>(kMaxNames)});
    for (std::size_t k = 0; k < n; ++k) g.pendingNames(static_cast<int>(k + 1)) = names[k];
    g.nta = static_cast<int16_t>(n);
}

// The transmission box and its thickness box of a role named by a command-file block.
void roleTransmission(FEnterdata3& f, const std::string& role, const std::string& value) {
    forms::TextBox* trans = role == "SampleBackground" ? &f.TtransSubstract
                            : role == "Water"          ? &f.TtransCalibrate
                                                       : &f.TtransBackground;
    trans->Text(value);
    trans->Visible(true);
    if (role == "Water") f.TthckCalibrate.Visible(true);
    if (role == "WaterBackground") f.TthckBackground.Visible(true);
}

// A parsed command file into the run table and the roles: the sample blocks straight into the copies of
// their ranks, the other blocks through the placing routine, in file order.
void applyCommandFile(FEnterdata3& f, const CommandFile& file, bool transmissionRuns) {
    int samples = 0;
    bool tooMany = false;
    std::vector<bool> given(kMaxNames + 1); // the ranks whose transmission the file gives
    for (const CommandBlock& b : file.blocks) {
        switch (b.kind) {
        case CommandBlock::Sample: {
            if (++samples > kMaxNames) {
                tooMany = true;
                continue;
            }
            // A transmission the file gives was checked with the file.
            if (const std::optional<double> t =
                    checkContextValue(ContextValue::Transmission, b.transmission, kRankTransmission).value) {
                g.transRank(samples) = static_cast<float>(*t);
                given[static_cast<std::size_t>(samples)] = true;
            }
            const int n = std::min<int>(static_cast<int>(b.names.size()), 5);
            auto& copies = transmissionRuns ? g.C_transFile : g.C_runFile;
            for (int c = 1; c <= n; ++c) copies(samples, c) = b.names[static_cast<std::size_t>(c - 1)];
            g.sWhere = transmissionRuns ? "trans_data" : "raw_data";
            g.rankcur = 1;
            g.nta = static_cast<int16_t>(samples);
            continue;
        }
        case CommandBlock::Cadmium:
            if (b.notUsed) continue;
            setPending(b.names, 5);
            g.sWhere = "Cadmium";
            g.rankcur = g.nta;
            break;
        case CommandBlock::EmptyHole:
            setPending(b.notUsed ? std::vector<std::string>{} : b.names, kMaxNames);
            g.sWhere = "EmptyHole";
            g.rankcur = g.nta;
            break;
        case CommandBlock::Role:
            if (!b.transmission.empty()) roleTransmission(f, b.value, b.transmission);
            setPending(b.names, 16);
            if (g.nta > 5) f.HScroll1.Visible(true);
            g.sWhere = b.value;
            g.rankcur = g.nta;
            break;
        case CommandBlock::Other:
            break;
        }
        placePending(f);
    }

    const std::size_t corr = std::min<std::size_t>(file.corrNames.size(), kMaxNames);
    for (std::size_t k = 0; k < corr; ++k) g.corrFileName(static_cast<int>(k + 1)) = file.corrNames[k];
    if (tooMany || file.corrNames.size() > corr) forms::MsgBox("There are too many files");

    log("In inputdb display of sample names  jtm=" + plainText(samples));
    const int count = std::min(samples, kMaxNames);
    const int top = std::min(count - 1, 20);
    for (int i = 0; i <= top; ++i) {
        const int row = top - i, rank = count - i;
        f.showRankRow(static_cast<int16_t>(row));
        // A rank shown for the first time gets the title of its first run (the placing reads the titles of
        // the rows it shows, which need not be these).
        if (g.titleRank(rank).empty() && !g.C_runFile(rank, 1).empty())
            f.readtitle_in_nc_sh(rank, 1, static_cast<int16_t>(row), "r", "n");
        f.showRankInRow(row, rank);
        // A transmission the file gives is shown also for a rank that has only transmission runs.
        if (given[static_cast<std::size_t>(rank)]) f.showRankValues(row, rank);
        if (!g.corrFileName(rank).empty()) {
            f.showRankRowC(static_cast<int16_t>(row));
            f.TfilenameC[row].Text(g.corrFileName(rank));
            f.TfilenameC1[row].Text(g.corrFileName1(rank));
            f.CrankC[row].Caption(plainText(rank));
        }
    }
    f.Tsuffix.Text(".001");
    f.Tprefix.Text("D");
}

// An acquisition command file; false when it cannot be read whole (nothing of it is then taken).
bool readCommandFile(FEnterdata3& f, const std::string& path) {
    textio::TextReader in;
    if (!in.open(path, kMaxCommandFileBytes)) {
        forms::MsgBox("The command file cannot be read: " + path);
        return false;
    }
    std::string text;
    for (std::string line; in.readLine(line);) text += line + "\n";
    const CommandFile file = parseCommandFile(text);
    if (!file.refusal.empty()) {
        forms::MsgBox("This command file cannot be used:\n\r" + path + "\n\r" + file.refusal);
        return false;
    }
    f.FcorrectedFiles.Left(f.FTransFiles.Left() + f.FTransFiles.Width() + 100);
    f.FcorrectedFiles.Visible(true);
    g.batchDir = folderOf(path);
    g.nameSuffix = file.suffix.value_or("1");
    if (file.samplePrefix) g.namePrefix = "D";
    applyCommandFile(f, file, g.extInput == ".sct");
    return true;
}

bool isCorrectedKind() {
    return g.sWhere == "corr_data_2D" || g.sWhere == "corr_data_1D";
}

// A settings box read by its rule, without a word; the value stays as it was when the box holds none it
// may hold (the correction reads the box again and says so).
void boxValue(FEnterdata3& f, const forms::TextBox& box, float& value) {
    if (const std::optional<double> v = f.checkSetting(box).value) value = static_cast<float>(*v);
}

// What follows every choice in the dialog.
void commonEnd(FEnterdata3& f) {
    // The path box shows the data folder the names now come from, whatever kind of file was chosen.
    f.Tpath.Text(g.batchDir);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &f.Ltitle, &f.Lfilename, &f.LfilenameT, &f.L2transmission, &f.L2thickness, &f.FTransFiles})
        c->Visible(true);
    if (g.firstInputPlaced == 0) {
        g.firstInputPlaced = 1;
        f.rankClick(0);
    }
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &f.Csubstract, &f.Ccalibrate, &f.Cbackground, &f.Ccadmium, &f.Tsubstract[0], &f.Tcalibrate[0],
             &f.Tbackground[0], &f.Tcadmium[0], &f.CShowRun})
        c->Visible(true);
    forms::form<Frun>().CrawFiles.Visible(true);

    if (!isCorrectedKind()) {
        int32_t last = 1000;
        for (int r = 1; r <= 1000; ++r)
            if (g.C_runFile(r, 1).empty()) {
                last = r - 1;
                break;
            }
        g.lranklast = last;
        f.TcalcTrt.Text(plainText(g.lranklast));
    }

    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&f.LBC, &f.LXc, &f.TXc, &f.LYc, &f.TYc, &f.LBCr, &f.TBCr,
                                                &f.LWave, &f.Twave, &f.Ldist, &f.Tdist, &f.BLunit})
        c->Visible(true);
    for (forms::TextBox* box : {&f.TXc, &f.TYc, &f.TBCr})
        if (box->Text().empty()) box->Text("1.");
    const int slot = g.Nbc + 1;
    boxValue(f, f.TXc, g.Centre(slot));
    boxValue(f, f.TYc, g.Centre(slot + 20));
    boxValue(f, f.TBCr, g.Centre(slot + 40));
    g.C_Centre(slot) = f.TXc.Text();
    g.C_Centre(slot + 20) = f.TYc.Text();
    g.C_Centre(slot + 40) = f.TBCr.Text();
    for (ReadValue k : {ReadValue::CentreX, ReadValue::CentreY, ReadValue::Radius})
        noteGiven(static_cast<int16_t>(slot), k);
    boxValue(f, f.TBCr, g.EradBC);
    boxValue(f, f.Twave, g.Wav(slot));
    boxValue(f, f.Tdist, g.Dist(slot));

    if (!isCorrectedKind()) f.CcalcCorr.Visible(true);
    f.Cmorebuttons.Visible(true);

    const int row = static_cast<int>(g.lranklast);
    if (row >= 0 && row < FEnterdata3::kRows && f.Ttitle.exists(row)) {
        f.Ttitle.Load(row).Text("");
        for (int c = 1; c <= 5; ++c) f.rawNameBoxes(c).Load(row).Text("");
        f.Ttransmission.Load(row).Text("");
        f.TthckSample.Load(row).Text("");
    }
}

} // namespace

int16_t FEnterdata3::inputDB() {
    g.nerrDir = 0;
    readDirFilename();
    log("In inputDB read Dir_data=" + g.Dir_data);
    // A command file that cannot be read is a failed choice: the dialog is shown again, three times at
    // most.
    for (int unreadable = 0;;) {
        g.NbSamples = 0;
        for (int k = 1; k <= kMaxNames; ++k) g.pendingNames(k).clear();
        CommonDialog1.Filter = "Files |*.*";
        CommonDialog1.Flags = 0x281204;
        CommonDialog1.FileName.clear();
        log("In inputDB CommonDialog1.InitDir=" + g.Dir_data);
        bool failed = false;
        showDataDialog(CommonDialog1, failed);
        Drank.Visible(true);
        Crank[0].Visible(true);
        g.nta = 1;

        const std::string name = CommonDialog1.FileName;
        std::string shown = name;
        std::ranges::replace(shown, '\0', ' ');
        log("In inputDB filename=" + shown);
        log("In inputDB iOldProcess=" + plainText(g.iOldProcess) + " iDemo=" + plainText(g.iDemo));
        const std::size_t nul = name.find('\0');
        log("In inputDB ib=" + plainText(static_cast<int64_t>(nul == std::string::npos ? 0 : nul + 1)));
        const DialogSelection sel = splitDialogReturn(name);
        if (sel.paths.empty()) {
            g.nta = 0;
            forms::MsgBox("No filename input");
            return 0;
        }
        if (sel.paths.size() > static_cast<std::size_t>(kMaxNames)) {
            g.nta = 0;
            forms::MsgBox("There are too many files");
            return 0;
        }

        g.Dir_data = sel.folder;
        writeDirFilename();
        log("In inputDB  Dir_data=" + g.Dir_data);
        log("In inputDB  filenamesave=" + shown);
        // Several names are data files whatever the last one ends with, and are never taken for the
        // names of a command file or a run-table file.
        g.extInput = name.size() >= 4 ? name.substr(name.size() - 4) : name;
        const bool special = g.extInput == ".sto" || g.extInput == ".sct" || g.extInput == ".sca";
        if (sel.several && special) g.extInput.clear();
        if (!sel.several && g.extInput == ".sto") {
            trans_read(name);
        } else if (!sel.several && special) {
            if (!readCommandFile(*this, name)) {
                g.nta = 0;
                if (++unreadable > 3) return 0;
                continue;
            }
        } else {
            takeDataNames(*this, sel);
        }
        commonEnd(*this);
        return 0;
    }
}

int16_t FEnterdata3::inputFirstLast() {
    g.nta = 0;
    g.nameSuffix = Tsuffix.Text();
    g.namePrefix = Tprefix.Text();
    const NumberRange range = firstLastNames(Tfirstfile.Text(), Tlastfile.Text());
    if (!range.message.empty()) {
        forms::MsgBox(range.message);
        return 0;
    }
    g.nta = static_cast<int16_t>(range.names.size());
    for (int k = 1; k <= g.nta; ++k) g.pendingNames(k) = range.names[static_cast<std::size_t>(k - 1)];
    // The advice sends the user to the blue buttons: they are there, as after a dialog input.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&Drank, &Crank[0], &Csubstract,
                                                                    &Ccalibrate, &Cbackground, &Ccadmium})
        c->Visible(true);
    return 0;
}

int16_t FEnterdata3::tableFromBoxes() {
    for (int row = 0; row < 20; ++row) {
        if (!Crank.exists(row)) continue;
        const std::optional<double> rank = strictNumber(Crank[row].Caption());
        if (!rank || *rank < 1 || *rank > kMaxNames || *rank != static_cast<int>(*rank)) continue;
        const int r = static_cast<int>(*rank);
        // An empty box stays an empty copy: padding it would make a name out of nothing.
        auto stored = [](const forms::TextBox& box) {
            return box.Text().empty() ? std::string() : padNumberFormat(box.Text(), g.batchSource);
        };
        for (int c = 1; c <= 5; ++c) {
            if (rawNameBoxes(c).exists(row)) g.C_runFile(r, c) = stored(rawNameBoxes(c)[row]);
            if (transNameBoxes(c).exists(row)) g.C_transFile(r, c) = stored(transNameBoxes(c)[row]);
        }
    }
    return 0;
}
