// The replay of a history file, of the fast-start file and of the demonstrations: the keywords read one
// after the other, each handed to the step routine that recorded it.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/demo.h"
#include "app/form1.h"
#include "app/history.h"
#include "app/input_in_force.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/program_reset.h"
#include "app/replay.h"
#include "app/serial_run.h"
#include "app/treatment_part.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_records.h"
#include "fit_setup/proposal.h"
#include "graphics/display_hold.h"
#include "graphics/fmenumap.h"
#include "graphics/fmenuscal.h"
#include "graphics/fmodeldat.h"
#include "graphics/palette_choice.h"
#include "input_classic/chosen_files.h"
#include "input_classic/enter_data_ok.h"
#include "input_classic/fenterdata.h"
#include "input_classic/layout.h"
#include "input_classic/restore.h"
#include "input_classic/source_table.h"
#include "masking/curve_store.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "masking/filter.h"
#include "masking/pixel_collector.h"
#include "platform/forms/forms.h"
#include "platform/forms/held_messages.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/display_chain.h"
#include "reduction/fmult.h"
#include "reduction/read_files.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/banner.h"
#include "workspace/form3.h"

namespace {

const char* const kNewLine = "\n\r";
// History files are a few kilobytes; a bigger file is not one (the message says 16 MB).
constexpr std::size_t kMaxReplayBytes = std::size_t{16} << 20;

void log(const std::string& text) {
    logLine(text);
}

// The replayed file, open from the start of a replay to its end; a fast start keeps it open while the
// user chooses the new data files.
struct Session {
    textio::TextReader file;
    std::unique_ptr<history::ReplayReader> in;
    // A serial run went on to its next files without the rows the history records now.
    bool runWithoutRows = false;
};
std::unique_ptr<Session>& session() {
    static std::unique_ptr<Session> s;
    return s;
}

// What a step leaves the replay with.
enum class Next { GoOn, Stop };

// Ends the replay with one message naming the line where it stopped.
Next refuse(int32_t line, const std::string& what) {
    forms::MsgBox("The replay of " + history::shortName(g.oldPath) + " stops at line " + plainText(line) +
                  ":" + kNewLine + what);
    return Next::Stop;
}

// A fit step whose set-up the fit window refuses (the window's reason): what follows would play on the model
// before, and the history of the replay would lose the step.
Next refuseSetUp(int32_t line, const std::string& why) {
    return refuse(line, "the fit set-up is refused:" + std::string(kNewLine) + why);
}

bool tooLarge(const std::string& path) {
    std::error_code ec;
    return textio::isOrdinaryFile(path) && std::filesystem::file_size(path, ec) > kMaxReplayBytes && !ec;
}

// The UTF-8 byte-order mark an editor may write at the start of a file it saves; histories joined in an
// editor hold one at the start of each part.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A line of UTF-16 text, as a history saved in UTF-16 and joined to another holds from its byte-order mark
// on: none of its keywords reads.
bool isUtf16(std::string_view item) {
    return item.starts_with("\xFF\xFE") || item.starts_with("\xFE\xFF") ||
           item.find('\0') != std::string_view::npos;
}

// Opens the file to replay. A byte-order mark is no part of it, wherever it stands: every one is taken
// out, which leaves the lines where they were.
bool openReplayed(textio::TextReader& file, const std::string& path) {
    if (!file.open(path, kMaxReplayBytes)) return false;
    std::ifstream in(path, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    std::string kept;
    kept.reserve(text.size());
    for (size_t from = 0; from < text.size();) {
        const size_t mark = std::min(text.find(kByteOrderMark, from), text.size());
        kept.append(text, from, mark - from);
        from = mark + kByteOrderMark.size();
    }
    file = textio::TextReader(std::move(kept));
    return true;
}

// The file's first item past the empty lines an editor may leave at its top.
std::optional<std::string> firstItem(history::ReplayReader& in) {
    std::optional<std::string> item = in.item();
    while (item && item->empty()) item = in.item();
    return item;
}

// Whether the file has something to replay: the data input as its first item, or the keyword of a step
// before the end mark. An empty, binary or UTF-16 file has neither.
bool holdsAStep(const textio::TextReader& file) {
    textio::TextReader copy(file);
    int32_t count = 0;
    history::ReplayReader in(copy, count);
    std::optional<std::string> item = firstItem(in);
    if (item == "EnterData") return true;
    for (; item; item = in.item()) {
        const std::optional<history::Keyword> k = history::keywordOf(*item);
        if (k == history::Keyword::End) return false;
        if (k && k != history::Keyword::EnterData) return true;
    }
    return false;
}

// A reader on the part of the file not read yet, that leaves the replay's place as it is.
struct Probe {
    textio::TextReader file;
    int32_t count;
    history::ReplayReader in;
    explicit Probe(const Session& s) : Probe(s.file, g.nlOld) {}
    // A reader from a place the replay passed, `read` items into the file.
    Probe(const textio::TextReader& at, int32_t read) : file(at), count(read), in(file, count) {}
    // The line a failed read stopped at: the one it took, or the one after the last when the file ended.
    int32_t failedLine() const { return file.eof() ? count + 1 : count; }
};

// Whether the next record that draws is a "Filter" record, which draws the map and the graph anew: the
// pictures of the record being played are then never seen ("Q_extension" records in between draw
// nothing).
bool nextDrawingIsAFilter(const Session& s) {
    Probe probe(s);
    for (std::optional<history::Keyword> k = probe.in.nextKeyword(); k; k = probe.in.nextKeyword()) {
        if (k != history::Keyword::QExtension) return k == history::Keyword::Filter;
        if (!probe.in.line()) return false;
    }
    return false;
}

// Whether steps follow before the next data input, and none of them is a several-files choice.
bool stepsWithoutChoiceFollow(const Session& s) {
    using history::Keyword;
    Probe probe(s);
    bool steps = false;
    for (std::optional<Keyword> k = probe.in.nextKeyword();
         k && *k != Keyword::EnterData && *k != Keyword::End; k = probe.in.nextKeyword()) {
        if (*k == Keyword::MultipleDataFiles) return false;
        steps = true;
    }
    return steps;
}

// Whether the steps up to the next data input record a row of a serial run ("EndSeq"), as the run records
// one after each file.
bool runRowFollows(const Session& s) {
    using history::Keyword;
    Probe probe(s);
    for (std::optional<Keyword> k = probe.in.nextKeyword();
         k && *k != Keyword::EnterData && *k != Keyword::End; k = probe.in.nextKeyword())
        if (*k == Keyword::EndSeq) return true;
    return false;
}

// Whether the next keyword is a data input or the end mark, or the file ends: no step comes before.
bool dataInputOrEndFollows(const Session& s) {
    Probe probe(s);
    const std::optional<history::Keyword> k = probe.in.nextKeyword();
    return !k || *k == history::Keyword::EnterData || *k == history::Keyword::End;
}

// Whether the data input ("EnterData") comes further on.
bool dataInputFollows(history::ReplayReader& in) {
    while (const auto item = in.item())
        if (history::keywordOf(*item) == history::Keyword::EnterData) return true;
    return false;
}

// The argument line of the record just read; nothing (the replay stopped) when the file ends, or when a
// keyword stands where the line is due: the record lost its line, and the keyword's record would be lost
// with it.
std::optional<std::string> argumentLine(history::ReplayReader& in, const std::string& keyword) {
    std::optional<std::string> line = in.line();
    if (!line) {
        refuse(in.count() + 1, "the file ends before the line of " + keyword);
    } else if (history::keywordOf(history::trimmed(*line))) {
        refuse(in.count(), "the keyword " + quotedExcerpt(history::trimmed(*line)) +
                               " stands where the line of \"" + keyword + "\" is due");
        return std::nullopt;
    }
    return line;
}

// The colour-scale limits of a "MAPparameters" record as the map takes them: why the map cannot take
// them. Every writer records a number in each: an empty field, left by an edit, is refused, as is a
// text that is no number within the single floats. Equal limits, which the limit boxes take, are played:
// the map draws them in the scale's end colours.
std::optional<std::string> colourScaleRefusal(const history::MapParametersRecord& r) {
    for (const auto& [name, text] : {std::pair{"maximum", &r.maximum}, std::pair{"minimum", &r.minimum}}) {
        if (text->empty()) return std::string("the colour scale's ") + name + " is empty";
        if (!history::mapLimitOf(*text))
            return std::string("the colour scale's ") + name + " " + excerpt(*text) +
                   " is not a number the map can take (from " + exactSingle(-FLT_MAX) + " to " +
                   exactSingle(FLT_MAX) + ")";
    }
    return std::nullopt;
}

bool isWholeNumber(const std::string& text) {
    return !text.empty() && text.size() <= 4 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---- The data input

// The line of the data-input block read from `block` on that names `path`; the block's first line when
// none does.
int32_t lineNaming(Probe&& block, const std::string& path) {
    const int32_t first = block.count + 1;
    while (const auto line = block.in.line())
        if (history::parsePathLine(*line, g.CurrentDir).path == path) return block.count;
    return first;
}

// The data-input block read on a copy first: a short or malformed block, a data source the program does
// not know, or a file it names that is missing, stops the replay (nothing) before the input form sees any
// of it.
std::optional<history::EnterDataRecord> checkedEnterDataBlock(const Session& s, bool fastStart) {
    Probe probe(s);
    history::BlockReadError error;
    std::optional<history::EnterDataRecord> block =
        history::readEnterDataBlock(probe.in, g.CurrentDir, fastStart, &error);
    if (!block) {
        if (error.why.empty())
            refuse(probe.failedLine(), "the data-input block is short: the file ends before it does");
        else
            refuse(error.line, "in the data-input block, " + error.why);
        return std::nullopt;
    }
    // The source line, "Files", "Configuration", then the configuration line, whose source decides.
    if (const std::string& source = block->configuration.LComboSource; findSource(source) == nullptr) {
        refuse(g.nlOld + 4, "the data source " + quotedExcerpt(source) +
                                " (field 10) is not one the program reads: its files cannot be read");
        return std::nullopt;
    }
    std::vector<std::string> named;
    if (!block->newRun) {
        if (block->iRefFile == 1) named.push_back(block->reference.path);
        if (block->iCalFile == 1) named.push_back(block->calibration.path);
        if (block->iBckFile == 1) named.push_back(block->background.path);
    }
    for (const history::RecordedFile& f : block->dataFiles) named.push_back(f.path);
    for (const std::string& path : named) {
        if (textio::isOrdinaryFile(path)) continue;
        refuse(lineNaming(Probe(s), path), "the file " + path + " is missing");
        return std::nullopt;
    }
    return block;
}

// The line of the data-input block read from `block` on that holds the values of the file of `slot` (1 to
// 3 a role, Nbc + k data file k); the block's first line when it has none.
int32_t valuesLineOf(Probe&& block, int slot) {
    const int32_t first = block.count + 1;
    const char* const roles[] = {"Reference", "Calibration", "Background"};
    while (const auto line = block.in.line()) {
        const std::vector<std::string> f = history::fieldsOf(*line);
        if (f.empty()) continue;
        if (slot >= 1 && slot <= 3 && f[0] == roles[slot - 1]) return block.count + 2;
        if (f[0] == "Samples") return slot > g.Nbc ? block.count + 2 * (slot - g.Nbc) : first;
    }
    return first;
}

// The validation's refusal of a block's row, named as a values line's field is named where a field holds
// what no value can be.
std::string valuesLineRefusal(const InputRefusal& r) {
    if (r.field.empty()) return r.message;
    const char* const roles[] = {"the reference's", "the calibration's", "the background's"};
    const std::string whose =
        r.slot >= 1 && r.slot <= 3 ? roles[r.slot - 1] : "data file " + plainText(r.slot - g.Nbc) + "'s";
    return "in the data-input block, " + whose + " values line: " + r.field + ": " + r.message;
}

// Why the reading of the files of the data-input block read from `block` on stopped, at the line that
// names the file it stopped at, naming the block's data source. The reader, or the reading step, said what
// it found.
Next refuseReadStop(Probe&& block, const std::string& source) {
    const ReadStop& stop = lastReadStop();
    if (stop.path.empty())
        return refuse(block.count + 1, "the data files of the data input cannot be treated together");
    std::error_code ec;
    const bool empty = std::filesystem::is_regular_file(stop.path, ec) &&
                       std::filesystem::file_size(stop.path, ec) == 0 && !ec;
    const std::string why = !stop.unread ? " cannot be treated"
                            : empty      ? " is empty"
                                         : " cannot be read as a file of " + source;
    return refuse(lineNaming(std::move(block), stop.path), "the file " + stop.path + why);
}

// The rows of the input as the data-input block gives them: each file's texts and the one cell size,
// which the user confirmed with OK. Reading the files sets some of them again from the files (an ORN file
// its monitor, and the transmission, thickness and wavelength of its trailer; a curve read a cell size of
// 1), over what the user typed: they are put back before the input is confirmed again.
class ConfirmedRows {
public:
    ConfirmedRows()
        : monitor_(g.C_Monit), transmission_(g.C_Trans), wavelength_(g.C_Wav), distance_(g.C_Dist),
          thickness_(g.C_Thick), centre_(g.C_Centre), cell_(g.Ecell) {}
    void putBack() const {
        g.C_Monit = monitor_;
        g.C_Trans = transmission_;
        g.C_Wav = wavelength_;
        g.C_Dist = distance_;
        g.C_Thick = thickness_;
        g.C_Centre = centre_;
        g.Ecell = cell_;
        g.istat = Enterdatainit();
    }

private:
    Array1<std::string> monitor_, transmission_, wavelength_, distance_, thickness_, centre_;
    float cell_;
};

// The input form shown, reading the data-input block from the replayed file as it loads.
FEnterData& inputFormWithBlock(Session& s) {
    FEnterData& input = forms::form<FEnterData>();
    input.replayBlock = s.in.get();
    input.Show();
    input.Form_Load();
    input.replayBlock = nullptr;
    return input;
}

// The parts the batch input and the run viewer recorded, from the data input at the replay's place on: their
// data inputs name no files (the batch's are those of its run table) and their steps worked on the batch's
// files, which a replay cannot read again, wherever they stand in the session. They end at the next data
// input that is not theirs (`next`, its keyword's line), or with the file (`last`, its last line).
struct BatchParts {
    std::optional<int32_t> next;
    int32_t last = 0;
    int16_t source = 0; // the data source of the last of them
};
std::optional<BatchParts> batchPartsAt(const Session& s) {
    Probe probe(s);
    std::optional<BatchParts> parts;
    while (true) {
        const std::optional<history::EnterDataRecord> block =
            history::readEnterDataBlock(probe.in, g.CurrentDir, false, nullptr);
        if (!block || !block->newRun) return parts;
        parts = BatchParts{};
        if (const DataSource* source = findSource(block->configuration.LComboSource))
            parts->source = source->id;
        for (auto k = probe.in.nextKeyword(); k && *k != history::Keyword::End; k = probe.in.nextKeyword())
            if (*k == history::Keyword::EnterData) {
                parts->next = probe.in.count();
                break;
            }
        if (!parts->next) {
            while (probe.in.item()) {
            }
            parts->last = probe.in.count();
            return parts;
        }
    }
}

// A data input ("EnterData" and its block), the file's first or one further on, as two histories joined
// hold it: the block checked, then read by the input form, the files read, the input validated and the
// data folder listed, so that the steps after it play on the data they were recorded with. A block, a
// file or an input refused stops the replay there (the message said why). The parts of the batch input and
// the run viewer are left out up to the next data input, saying so: what follows plays as it played after
// them, on data of another source than the parts before.
Next playDataInput(Session& s) {
    if (const std::optional<BatchParts> parts = batchPartsAt(s)) {
        const std::string why =
            "the batch input or the run viewer recorded its data input without its files: "
            "its steps, done on the batch's files, have nothing to play on.";
        const std::string file = history::shortName(g.oldPath), from = plainText(s.in->count());
        if (!parts->next) {
            forms::MsgBox("The replay of " + file + " leaves out lines " + from + " to " +
                          plainText(parts->last) + ", the end of the file:" + kNewLine + why);
            return Next::Stop;
        }
        forms::MsgBox("The replay of " + file + " leaves out lines " + from + " to " +
                      plainText(*parts->next - 1) + ":" + kNewLine + why + kNewLine +
                      "The replay goes on with the data input of line " + plainText(*parts->next) + ".");
        while (s.in->count() < *parts->next && s.in->nextKeyword()) {
        }
        // The batch's data were in force when the session went on.
        g.idsourceInForce = parts->source;
        return playDataInput(s);
    }
    const std::optional<history::EnterDataRecord> block = checkedEnterDataBlock(s, false);
    if (!block) return Next::Stop;
    // The input is the batch input's when its block says so: OK then leaves the rows to the batch.
    recordedInputTakesOver(block->newRun);
    // Its files are read on their own first, and its rows validated: a file that cannot be read, or an
    // input the validation refuses, stops the replay before the input form takes the block, so that the
    // input and the data stay those before it.
    const std::string& source = block->configuration.LComboSource;
    if (!filesReadWhole(readingSetOf(*block))) return refuseReadStop(Probe(s), source);
    if (const std::optional<InputRefusal> refused = inputRefusal(*block))
        return refuse(valuesLineOf(Probe(s), refused->slot), valuesLineRefusal(*refused));
    // A serial run's history written before its rows were recorded goes on to each further file with that
    // file's data input alone.
    if (block->dataFiles.size() == 1 && !runRowFollows(s) &&
        replayedRunGoesOnTo(block->dataFiles.front().path, block->configuration.NbSamples))
        s.runWithoutRows = true;
    // A part on data of another source plays as it plays alone (two histories joined, the user's work
    // before the replay): it begins before its files are read.
    if (beginsPart(findSource(source)->id)) beginPart();
    const textio::TextReader blockStart = s.file;
    const int32_t itemsBefore = g.nlOld;
    // The steps the input runs on the way (the first graph laid out) wrote records of their own when the
    // user worked: those are played in their turn.
    const history::PlayedRecord played(history::Keyword::EnterData);
    FEnterData& input = inputFormWithBlock(s);
    const ConfirmedRows confirmed;
    g.istat = 1;
    CReadFiles_f();
    log("Startafile CreadFiles_f done");
    if (g.lsuccess == 10 || g.lsuccess == 11) return refuseReadStop(Probe(blockStart, itemsBefore), source);
    confirmed.putBack();
    if (g.ndlu > 1) g.imult = 2;
    g.imultq = g.imult;
    g.lstat = input.EnterDataOK_f();
    log("Startafile EnterDataOK_f done");
    if (g.lstat != 0) return Next::Stop;
    // The replayed input is the one in force: a data file the user chooses next is added to its files.
    chosen_files::countInputInForce();
    // Values the correction cannot work with (its message named them, as to the user): the session went on
    // with another data input, which an older history records after this one, and so does the replay. A step
    // recorded before it would work on data that are not corrected.
    if (g.uncorrected == Uncorrected::correctionRefused && !dataInputOrEndFollows(s))
        return refuse(Probe(blockStart, itemsBefore).count,
                      "the correction cannot take the values of this data input:" + std::string(kNewLine) +
                          g.correctionRefusal + kNewLine +
                          "The steps recorded after it would work on data that are not corrected.");
    g.istat = filesinDir(dataFilePath(1));
    // Several data files are corrected and shown once their several-files choice is taken, which the
    // user's answer recorded after the input. Steps that follow without one (a history joined or edited)
    // work on the files shown side by side, the mode the replay takes for several files: the choice is
    // taken and recorded before them.
    if (g.ndlu > 1 && stepsWithoutChoiceFollow(s)) {
        const history::PlayedRecord choice(history::Keyword::MultipleDataFiles);
        g.istat = takeMultChoice(g.imult);
    }
    return Next::GoOn;
}

// ---- The keywords

Next playDemo(history::ReplayReader& in) {
    const auto line = argumentLine(in, "Demo");
    if (!line) return Next::Stop;
    const std::optional<history::DemoRecord> r = history::parseDemoLine(*line);
    // The two fields make a file name: numbers only, so that no replayed text reaches a path.
    if (!r || !isWholeNumber(r->a) || !isWholeNumber(r->b))
        return refuse(in.count(), "\"Demo\" needs two whole numbers: " + lineExcerpt(*line));
    const std::string name = "datv/demo" + r->a + "_" + r->b + ".txt";
    const std::optional<std::string> text = demoExplanation(name);
    if (!text) return refuse(in.count(), "the explanation file " + name + " cannot be read");
    forms::MsgBox(*text);
    return Next::GoOn;
}

Next playFit(Session& s, bool repeated) {
    const int32_t at = s.in->count();
    {
        Probe probe(s);
        history::FitReadError error;
        if (!history::readFitBlock(probe.in, repeated, &error)) {
            const int32_t line = error.line > 0 ? error.line : probe.failedLine();
            return refuse(line, "the fit block does not read" +
                                    (error.text.empty() ? "" : ": " + lineExcerpt(error.text)) +
                                    (error.why.empty() ? "" : kNewLine + error.why));
        }
    }
    // A map's fit runs over the cells the filter in force selects: one made for other data (a curve
    // before, a larger map) may select none. Lists collected since the map was drawn hold them.
    if (g.idimf == 2 && (g.ixyrgt >= 1 ? g.icomax : cellsSelectedByFilter()) == 0) {
        std::string filter = g.filterText;
        for (int i = 0; i < filter::boxCount(g.imask); ++i) filter += " " + history::trimmed(g.coordText(i));
        return refuse(at,
                      "the filter in force (" + excerpt(filter) + ") selects no cell of the " +
                          plainText(g.nx) + " x " + plainText(g.ny) +
                          " map: the fit has no data (a \"Filter\" record before the fit chooses its cells)");
    }
    g.ibacksub = 1;
    forms::form<FMenuScal>().CBackSub.Caption("background_substraction_on");
    // The fit form's reading of the block ends the reading mode it runs in: the replay goes on.
    const int16_t mode = g.iOldProcess;
    std::string why;
    const int16_t status = replayFitRecord(*s.in, repeated, &why);
    g.iOldProcess = mode;
    if (status != 0) return why.empty() ? Next::Stop : refuseSetUp(at, why); // else the form named the line
    if (g.MP > 0) {
        FFit& f = forms::form<FFit>();
        f.CTestF.Visible(true);
        f.FitOK.Visible(true);
    }
    return Next::GoOn;
}

Next playMultipleFiles(history::ReplayReader& in) {
    const auto line = argumentLine(in, "Multiple_data_files");
    if (!line) return Next::Stop;
    if (const auto why = history::multipleDataFilesRefusal(*line, g.ndlu, forcedRatioLeavesNoData))
        return refuse(in.count(), "in \"Multiple_data_files\", " + *why + kNewLine + lineExcerpt(*line));
    const history::MultipleDataFilesRecord r = *history::parseMultipleDataFilesLine(*line);
    // The forced ratios first, each that the record holds: the choice records them again.
    if (r.imult == 5)
        for (size_t i = 0; i < r.ratios.size(); ++i) g.angsolr(static_cast<long>(i + 1)) = r.ratios[i];
    g.istat = takeMultChoice(r.imult);
    return Next::GoOn;
}

void recordPlayed(const history::Lines& record) {
    if (!g.histoPath.empty() && !history::appendRecord(record))
        log("The history file did not take the " + record.front() + " record");
}

Next playFitOK(history::ReplayReader& in) {
    const int32_t at = in.count();
    // A fit the user ended carries its stop mark; an older "FitOK", or one of a fit that ended by its own
    // rules, is followed by the next record.
    std::optional<history::FitStop> stoppedAt;
    if (const auto next = in.peekItem(); next && history::isFitStopMark(*next)) {
        const auto line = in.line();
        stoppedAt = history::parseFitStopMark(line.value_or(""));
        if (!stoppedAt)
            return refuse(in.count(), "where the fit was stopped is not a whole number of 1 or more: " +
                                          lineExcerpt(line.value_or("")));
    }
    // The fit's own message tells a failure; the replay ends on it.
    std::string why;
    if (replayFitOKRecord(stoppedAt, &why) == 0) return Next::GoOn;
    return why.empty() ? Next::Stop : refuseSetUp(at, why);
}

Next play(Session& s, history::Keyword k) {
    using history::Keyword;
    history::ReplayReader& in = *s.in;
    // Each step writes its own record again, and only that one.
    const history::PlayedRecord played(k);
    switch (k) {
    case Keyword::Filter: {
        const auto line = argumentLine(in, "Filter");
        if (!line) return Next::Stop;
        const int32_t at = in.count();
        if (const auto why = history::filterLineRefusal(*line))
            return refuse(at, "in \"Filter\", " + *why + kNewLine + lineExcerpt(*line));
        const bool replaced = nextDrawingIsAFilter(s);
        int16_t status = 0;
        std::string why;
        {
            forms::HeldMessages messages;
            std::optional<DisplayHold> hold;
            if (replaced) hold.emplace();
            status = replayFilterRecord(*line);
            if (status != 0) why = messages.takeJoined();
        }
        // A filter refused, or whose curves could not be made (one made for other data), said why; what
        // follows would work on the curves of the filter before. The replay stops at its line with that,
        // showing what it held back.
        if (status != 0 || !replaced) showHeldOutput();
        g.istat = status;
        if (status == 0) return Next::GoOn;
        return refuse(at, why.empty() ? "the filter is refused: " + lineExcerpt(*line) : why);
    }
    case Keyword::QExtension: {
        g.graphParKey = "Q_extension";
        const auto line = argumentLine(in, "Q_extension");
        if (!line) return Next::Stop;
        if (const auto why = history::qExtensionLineRefusal(*line))
            return refuse(in.count(), "in \"Q_extension\", " + *why + kNewLine + lineExcerpt(*line));
        g.istat = replayQExtensionRecord(*line);
        return Next::GoOn;
    }
    case Keyword::Hole: {
        const auto line = argumentLine(in, "Hole");
        if (!line) return Next::Stop;
        const std::vector<std::string> f = history::fieldsOf(*line);
        // A hole of another slot or of too few fields is skipped; numbers that do not read stop.
        if (f.size() >= 23 && f[0] != "restore")
            for (size_t i = 1; i < 23; ++i)
                if (!recordNumber(f[i]))
                    return refuse(in.count(), "a field of the hole is not a number: " + lineExcerpt(*line));
        if (const auto hole = history::parseHoleLine(*line); hole && g.idimf == 2)
            if (const auto why = holeBeyondMap(*hole, g.nx, g.ny))
                return refuse(in.count(), *why + kNewLine + lineExcerpt(*line));
        g.istat = replayHoleRecord(*line);
        return Next::GoOn;
    }
    case Keyword::StoreQolmir: {
        const auto line = argumentLine(in, "Store QOLMIR");
        if (!line) return Next::Stop;
        // A suffix the store refuses (one the box refuses: the same rule), or curves it cannot store, stop
        // the replay with what it said.
        std::string why;
        {
            forms::HeldMessages messages;
            g.istat = replayStoreRecord(*line);
            if (g.istat != 0) why = messages.takeJoined();
        }
        if (g.istat == 0) return Next::GoOn;
        return refuse(in.count(), why.empty() ? "the curves are not stored: " + lineExcerpt(*line) : why);
    }
    case Keyword::Fit:
    case Keyword::FitRepeated:
        return playFit(s, k == Keyword::FitRepeated);
    // The fit form's routines that these steps run write no record of their own: the step writes it, as
    // the user's click did.
    case Keyword::FitTest: {
        const int32_t at = in.count();
        std::string why;
        g.istat = replayFitTestRecord(&why);
        if (g.istat != 0) return refuseSetUp(at, why);
        recordPlayed({"FitTest"});
        return Next::GoOn;
    }
    case Keyword::FitOK:
        return playFitOK(in);
    case Keyword::ProposeParam:
        g.istat = replayProposeParamRecord();
        recordPlayed(history::proposeParamRecord());
        return Next::GoOn;
    case Keyword::MapParameters: {
        const auto line = argumentLine(in, "MAPparameters");
        if (!line) return Next::Stop;
        if (const auto why = history::mapParametersLineRefusal(*line))
            return refuse(in.count(), "in \"MAPparameters\", " + *why + kNewLine + lineExcerpt(*line));
        history::MapParametersRecord r = *history::parseMapParametersLine(*line);
        if (const auto why = colourScaleRefusal(r))
            return refuse(in.count(), *why + kNewLine + lineExcerpt(*line));
        // A palette that cannot be read gives way to the shipped one, the user told: the map's colours
        // change, the treatment goes on.
        std::string paletteLost;
        r.palette = recordedPaletteOrShipped(r.palette, paletteLost);
        if (!paletteLost.empty()) forms::MsgBox("At line " + plainText(in.count()) + ": " + paletteLost);
        g.istat =
            replayMapParametersRecord(paletteLost.empty() ? *line : history::mapParametersRecord(r).back());
        return Next::GoOn;
    }
    case Keyword::GraphParameters: {
        g.graphParKey = "GRAPHparameters";
        const auto line = argumentLine(in, "GRAPHparameters");
        if (!line) return Next::Stop;
        // A record the settings window refuses stops the replay with the window's reason: what follows
        // would be drawn and stored under the settings before it.
        std::string why;
        g.istat = replayGraphParamsRecord(*line, &why);
        if (g.istat != 0 && !why.empty())
            return refuse(in.count(), "in \"GRAPHparameters\", " + why + kNewLine + lineExcerpt(*line));
        return g.istat == 0 ? Next::GoOn : Next::Stop;
    }
    case Keyword::Model: {
        const auto line = argumentLine(in, "Model");
        if (!line) return Next::Stop;
        std::string why;
        g.istat = replayModelRecord(*line, &why);
        if (g.istat != 0) return refuse(in.count(), "in \"Model\", " + why + kNewLine + lineExcerpt(*line));
        return Next::GoOn;
    }
    case Keyword::FitContext: {
        const auto line = argumentLine(in, "FitContext");
        if (!line) return Next::Stop;
        if (const auto why = history::fitContextLineRefusal(*line))
            return refuse(in.count(), "in \"FitContext\", " + *why + kNewLine + lineExcerpt(*line));
        g.istat = replayFitContextRecord(*line);
        if (g.istat == 0) recordPlayed(history::fitContextRecord(g.ilayer));
        return Next::GoOn;
    }
    case Keyword::MultipleDataFiles:
        return playMultipleFiles(in);
    case Keyword::Demo:
        return playDemo(in);
    case Keyword::EndSeq: {
        const auto line = argumentLine(in, "EndSeq");
        if (!line) return Next::Stop;
        if (const auto why = replaySeqRowRecord(*line))
            return refuse(in.count(), "in \"EndSeq\", " + *why + kNewLine + lineExcerpt(*line));
        return Next::GoOn;
    }
    case Keyword::EnterData:
        return playDataInput(s);
    case Keyword::End:
        break;
    }
    return Next::GoOn;
}

// The keywords up to "end" or the end of the file, from `first` when the file's first item is already
// read (a file without data input starts with its first step).
// An item that is no keyword is passed over; in the debug log a run of them is one line, so that a file
// of any content keeps its log small.
void keywordLoop(Session& s, std::optional<std::string> first = std::nullopt) {
    const bool logged = g.idebug > 0;
    ReadTrace trace("STARTAFILE", [](size_t from, size_t to, std::string_view firstItem) {
        return "In STARTAFILE line" +
               (from < to ? "s " + std::to_string(from) + " to " + std::to_string(to)
                          : " " + std::to_string(from)) +
               " passed over (no keyword), the first " + quotedExcerpt(firstItem);
    });
    while (const auto item = first ? std::exchange(first, std::nullopt) : s.in->item()) {
        if (isUtf16(*item)) {
            refuse(s.in->count(), "the file goes on in UTF-16 (a byte-order mark, or NUL bytes between the "
                                  "letters), which the replay does not read: save the history as plain text");
            break;
        }
        const std::optional<history::Keyword> k = history::keywordOf(*item);
        if (!k) {
            if (logged) trace.nothing(static_cast<size_t>(s.in->count()), *item);
            continue;
        }
        if (logged) {
            trace.line([] { return std::string(" "); });
            trace.line([] { return std::string("In STARTAFILE first line in read loop"); });
            trace.line([&] { return "In STARTAFILE strtmp=" + excerpt(*item); });
        }
        if (k == history::Keyword::End) break;
        if (play(s, *k) == Next::Stop) break;
        if (logged) trace.line([] { return std::string("In STARTAFILE last line in read loop"); });
    }
}

// Nothing of the replay stays behind: no reader open, no form left pointing at it, no reading mode on.
void closeReplay() {
    if (forms::isLoaded<FEnterData>()) forms::form<FEnterData>().replayBlock = nullptr;
    g.fitReader = nullptr;
    session().reset();
    g.iOldProcess = 0;
    g.iDemo = 0;
}

void endLog() {
    log("STARTAFILE end  imask=" + plainText(g.imask) + "  MP=" + plainText(g.MP) +
        "  icod=" + plainText(g.icod));
    log("STARTAFILE ends");
    log(" ");
}

int16_t endReplay() {
    if (session() && session()->runWithoutRows) endReplayedRun();
    closeReplay();
    endLog();
    // A QUIT during a replayed fit has unloaded the windows: the program is ending.
    if (!forms::programEnding()) forms::form<Form3>().Show();
    return 0;
}

// The data-file check and the keywords, then the end: the fast start once the user confirmed its input.
int16_t playRest(Session& s) {
    g.istat = filesinDir(dataFilePath(1));
    keywordLoop(s);
    return endReplay();
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// The folder the Replay dialog opens in: the folder of the last replayed file as datv/oldprocess.txt
// keeps it, its name on the first line and its whole path on the second. A file of the older form
// holds the name alone, taken as a folder of the program directory; a name that would leave the
// program directory, or a folder that is not there, gives the program directory.
std::string lastReplayFolder() {
    const std::string path = g.CurrentDir + "datv/oldprocess.txt";
    textio::TextReader file;
    std::string name, folder;
    if (!file.open(path, 1 << 16)) {
        history::rewriteWhole(path, {""});
        return g.CurrentDir;
    }
    file.readItem(name);
    if (file.readLine(folder) && isFolder(folder)) return folder;
    if (name.find('/') != std::string::npos || name == ".." || !isFolder(g.CurrentDir + name))
        return g.CurrentDir;
    return g.CurrentDir + name;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

int16_t Form1::startafile() {
    if (g.iOldProcess == 4) {
        // The fast start goes on once the user has confirmed the new data input.
        if (!session()) {
            closeReplay();
            return 0;
        }
        return playRest(*session());
    }
    const int16_t mode = g.iOldProcess;
    log(" ");
    log("STARTAFILE begins");
    log("startafile CurrentDir = " + g.CurrentDir);

    if (mode == 1) {
        const std::string start = lastReplayFolder();
        CommonDialog1.InitDir = start;
        CommonDialog1.Filter = "Files |*.*";
        CommonDialog1.FileName.clear();
        if (!CommonDialog1.ShowOpen() || CommonDialog1.FileName.empty()) {
            g.iOldProcess = 0;
            return 0;
        }
        g.oldPath = CommonDialog1.FileName;
        log("Startafile  directory: " + start);
        log("Startafile  oldprocess directory: " + g.oldPath);
    } else if (mode == 3) {
        g.oldPath = g.CurrentDir + "datv/FastStart.txt";
    }
    const std::string replayedBefore = g.processName;
    if (mode == 1 || mode == 3) {
        g.processName = history::shortName(g.oldPath);
        const std::string folder = folderOf(g.oldPath);
        history::rewriteWhole(g.CurrentDir + "datv/oldprocess.txt",
                              {folder == "/" ? "" : history::shortName(folder), folder});
        g.istat = filesinDir(g.oldPath);
    }
    writeJournal(mode == 1 ? "Start Old Process      filename=" + g.oldPath : mode == 3 ? "Fast start " : "");

    g.MODEPROG = "0";
    session() = std::make_unique<Session>();
    Session& s = *session();
    const bool opened = openReplayed(s.file, g.oldPath);
    if (!opened || !holdsAStep(s.file)) {
        const std::string why = !opened && tooLarge(g.oldPath) ? "is too large (more than 16 MB)"
                                : !opened                      ? "cannot be read"
                                                               : "holds no step of a treatment";
        forms::MsgBox("The file to replay " + why + ":" + kNewLine + g.oldPath);
        // Nothing was replayed: the banners go on naming the history last replayed.
        g.processName = replayedBefore;
        closeReplay();
        endLog();
        return 0;
    }
    // The workspace names the history being replayed from its first step on.
    refreshBanner();
    g.nlOld = 0;
    s.in = std::make_unique<history::ReplayReader>(s.file, g.nlOld);
    const std::string first = firstItem(*s.in).value_or("");
    log("Startafile  in startFileNameR: " + first);
    if (first != "EnterData") {
        // A file without data input plays its steps on the data loaded; one whose data input comes later
        // would have it skipped.
        if (Probe probe(s); dataInputFollows(probe.in)) {
            refuse(g.nlOld, "the data input (\"EnterData\") must come first");
            return endReplay();
        }
        // No data were read since the start: the steps would have nothing to work on.
        if (g.inxny <= 0) {
            refuse(g.nlOld, "the file holds no data input (\"EnterData\") and no data are loaded: enter the "
                            "data first, or replay a history that starts with its data input");
            return endReplay();
        }
        keywordLoop(s, first);
        return endReplay();
    }

    if (mode != 3) {
        if (playDataInput(s) == Next::Stop) return endReplay();
        keywordLoop(s);
        return endReplay();
    }
    // The fast start: the recorded context, then the user chooses the new data files and confirms the
    // input, which resumes the replay.
    const std::optional<history::EnterDataRecord> block = checkedEnterDataBlock(s, true);
    if (!block) return endReplay();
    // The new data files are chosen and confirmed in the classic input: its OK reads their rows. A batch
    // input's block gives its context alone.
    classicInputTakesOver();
    if (block->newRun)
        forms::MsgBox(
            "The fast start takes the context of the last batch input: data format, wavelength, "
            "distance, beam centre and beam catcher." +
            std::string(kNewLine) +
            "A batch input records no reference, calibration or background file: choose them in the "
            "data input when the new data files need them.");
    FEnterData& input = inputFormWithBlock(s);
    log("Startafile ioldprocess=3 ");
    log("Startafile input=" + s.in->peekItem().value_or(""));
    for (forms::Label* l : {&input.LFileName, &input.LMonitor, &input.LTrans, &input.LWav, &input.Ldist,
                            &input.LCell, &input.CentrX, &input.CentrY, &input.CentrS, &input.Lthick})
        l->Visible(true);
    if (g.lstat == 0) g.lstat = PosiWindows1();
    // Without new data files there is nothing to go on with.
    if (input.DataFileName_f() != 0) return endReplay();
    log("Startafile NbS=" + plainText(g.NbSamples + 1));
    input.Show();
    g.iOldProcess = 4;
    endLog();
    forms::form<Form3>().Show();
    return 0;
}

void resumeFastStart() {
    if (g.iOldProcess == 4) g.istat = forms::form<Form1>().startafile();
}

void resetReplayState() {
    session().reset();
}

bool replayGoesOn() {
    return session() != nullptr;
}

void Form1::ExecOldProcess_Click() {
    log("ExecOldProcess CurrentDir = " + g.CurrentDir);
    forms::form<FEnterData>().Show();
    g.iOldProcess = 1;
    g.lstat = startafile();
}
