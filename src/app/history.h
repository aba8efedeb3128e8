#pragma once
// The history file of a run (and the fast-start and demonstration files, which share its format): the
// keyword table, the layout of every record, the one way a record is appended, and what the replay and
// the step routines need to read records back.
//
// A record is a keyword line followed by its argument lines; fields are separated by single blanks and
// read by position, numbers use "." and there is no quoting. The builders below are pure: they return
// the lines, keyword first, and appendRecord writes them. A text field that holds a blank would shift
// every field after it, so the builders write such a blank as "_" (the font name, the one field whose
// real values hold blanks, gets its blanks back when read). Path lines are the exception: they are
// read as whole lines and keep their blanks.

#include <array>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/value_ranges.h"

namespace textio {
class TextReader;
}

namespace history {

using Lines = std::vector<std::string>;

// ---- Keywords

enum class Keyword {
    EnterData,
    Filter,
    QExtension,
    Hole,
    StoreQolmir,
    Fit,
    FitRepeated,
    FitTest,
    FitOK,
    ProposeParam,
    MapParameters,
    GraphParameters,
    Model,
    FitContext,
    MultipleDataFiles,
    Demo,
    EndSeq,
    End,
};

// The spelling every writer uses.
std::string_view keywordText(Keyword k);
// The keyword an item names, compared exactly (letter case included); the older "Multiple data files"
// and both "end" and "END" are accepted. Nothing for any other text: the replay skips it.
std::optional<Keyword> keywordOf(std::string_view item);
bool isEndMark(std::string_view item);

// ---- Reading back

// The replayed file, read strictly in file order by the interpreter and by the step routines that
// read their own argument lines. `count` (nlOld) goes up by one with every read.
class ReplayReader {
public:
    ReplayReader(textio::TextReader& in, int32_t& count) : in_(in), count_(count) {}
    // An item: leading blanks dropped, up to a comma or the line end. Nothing at the end of the file.
    std::optional<std::string> item();
    // The whole line, blanks and commas kept. Nothing at the end of the file.
    std::optional<std::string> line();
    // The next keyword, skipping every item that is none; nothing at the end of the file.
    std::optional<Keyword> nextKeyword();
    // The next item without taking it: the following item() or line() gives it (a line whose item ends
    // at a comma comes back as that item). Nothing at the end of the file.
    std::optional<std::string> peekItem();
    // The next line without taking it: the following line() or item() gives it whole.
    std::optional<std::string> peekLine();
    // Lines read so far.
    int32_t count() const { return count_; }

private:
    textio::TextReader& in_;
    int32_t& count_;
    std::optional<std::string> peeked_;
};

// The fields of an argument line, cut at single blanks (two blanks give an empty field).
std::vector<std::string> fieldsOf(std::string_view line);

// ---- Paths

// The part of a path after its last "/".
std::string shortName(std::string_view path);
// "relative-path short-name": the path relative to the program directory, or the whole path when the
// file lies outside it, then a blank and the short name. Blanks in either are kept.
std::string pathLine(const std::string& fullPath, const std::string& programDir);
struct PathLine {
    std::string path; // full path again
    std::string name; // the short name shown in the input form
};
// Reads a path line back: the program directory goes in front of a relative path, an absolute one is
// taken as it is. A line in the older form (path and name without blanks) reads the same way.
PathLine parsePathLine(std::string_view line, const std::string& programDir);

// ---- "EnterData": the data-input block

// The nine texts of a context line, in line order.
struct FileContextTexts {
    std::string monitor, transmission, wavelength, distance, cell, centreX, centreY, radius, thickness;
    bool operator==(const FileContextTexts&) const = default;
};
std::string contextLine(const FileContextTexts& c);
// Why a context line cannot be taken, to follow the name of the line ("the calibration's values line"): a
// decimal comma, other than nine fields (an empty field after the ninth, a blank left at the end, is none),
// or a value that is no number (an empty value, a box left empty, is one), beyond the single floats, so
// small that its single is 0, or a value outside what it can mean in the row of a role (`entry` FileRow) or
// of a data file (DataFileRow). Nothing when the line can be taken.
std::optional<std::string> contextLineRefusal(std::string_view line, ValueEntry entry = ValueEntry::FileRow);
// Field `field` (1 to 9) of a context line holding `text`, named as the refusals name it:
// "field 8 (the beam-catcher radius) \"0\"".
std::string contextFieldNamed(size_t field, std::string_view text);
// The nine texts; nothing for a line contextLineRefusal refuses. A value's blanks, recorded as "_", come
// back (the monitor and beam-catcher boxes once held their cards' texts padded with blanks).
std::optional<FileContextTexts> parseContextLine(std::string_view line);

struct RecordedFile {
    std::string path; // full path; the short name written beside it is taken from it
    FileContextTexts context;
    bool operator==(const RecordedFile&) const = default;
};

// Line 4 of the block. Unset context values are written as empty fields.
struct EnterDataConfiguration {
    std::string LCWavDist;
    int16_t ismooth = 0;
    float tsmooth = 0;
    std::string LCCalMeth;
    std::optional<float> EWav, EDist, ECentreX, ECentreY, EradBC;
    std::string LComboSource;
    int16_t NbSamples = 0;
    float Fw = 0, CadAv = 0, CadMon = 0;
    // The settings of the corrections, after the 14 items: the calibration threshold, the monitor
    // normalisation and the binning. Blocks of older programs hold none of them (and older programs pass
    // over them); each is written only after those before it.
    std::optional<float> calThresh;
    std::optional<int16_t> inormMonit;
    std::optional<float> binning;
    bool operator==(const EnterDataConfiguration&) const = default;
};

struct EnterDataRecord {
    std::string source, intType, palette; // line 1: data source, map intensity type, palette file
    EnterDataConfiguration configuration;
    int16_t iRefFile = 0, iCalFile = 0, iBckFile = 0;
    RecordedFile reference, calibration, background; // written when their flag is 1
    // The batch input was in force (app/input_in_force.h): no role section, no calibration and background
    // lines, no data files.
    bool newRun = false;
    std::vector<RecordedFile> dataFiles; // data file k at k - 1 (the history file only)
};

// The block as the history file receives it (no keyword: the file starts with it) and as the
// fast-start file is rewritten with it ("EnterData", then the lines down to "Samples number").
struct EnterDataLines {
    Lines history, fastStart;
};
EnterDataLines enterDataLines(const EnterDataRecord& r, const std::string& programDir);
std::string configurationLine(const EnterDataConfiguration& c);
// Nothing for fewer than 14 fields or a number that does not read (the context values may be empty),
// nor for a setting after them that does not read or lies outside its values (a normalisation other than
// 0, 1 and 2, a binning other than 1, 2 and 4). Fields after the 17th are passed over.
std::optional<EnterDataConfiguration> parseConfigurationLine(std::string_view line);

// The data-file sections a block holds after its "Samples number" line of `count` files: the recorder
// writes the files it treats, every one up to 16, the first alone for a serial run of more (it treats
// one file at a time), none for a block of the batch input (`newRun`), whose files are the batch input's.
int recordedDataFiles(int count, bool newRun);
// Whether another data-file section follows the `read` ones already read: one the count gives, unless the
// block ends before it. A serial run of fewer files records the file it treats alone too, under the count
// of all: its block ends at the next record's keyword, or at the end of the file.
bool moreDataSections(ReplayReader& in, int read, int count, bool newRun);
// Whether the line is a path line: a path, a blank and the path's short name.
bool isPathLine(std::string_view line);

// Why a configuration line cannot be taken, naming its first field that cannot (fewer than 14 fields, a
// number that does not read, a setting outside its values); nothing when parseConfigurationLine takes it.
std::optional<std::string> configurationRefusal(std::string_view line);

// Where a data-input block stops reading: the line (the reader's count) and why, naming the field; `why`
// is empty for a block the end of the file cuts short.
struct BlockReadError {
    int32_t line = 0;
    std::string why;
};
// Reads the block that follows the keyword line, each line as the input form's restore reads it (item
// or whole line). Role sections are read when their flag is "1"; the data files the recorder wrote
// (moreDataSections), none in the fast start; NbSamples comes from the "Samples number" line. Nothing,
// with the line and the reason in `error`, when the file ends early or a line does not read: a line the
// restore reads as an item that holds a comma (a decimal comma would end the item there and shift every
// line after it), a values line that contextLineRefusal refuses, a role line whose word or flag (0 or 1)
// is not the one expected there, a "Samples number" line whose count is not a whole number of 1 or more,
// data files fewer than the count other than the one file of a serial run, and data-file sections beyond
// those the recorder writes for the count.
std::optional<EnterDataRecord> readEnterDataBlock(ReplayReader& in, const std::string& programDir,
                                                  bool fastStart, BlockReadError* error = nullptr);

// ---- "Filter" and "Q_extension"

struct FilterRecord {
    std::string type, symmetry, repeat;
    std::array<std::string, 24> boxes; // as the filter window shows them
    bool operator==(const FilterRecord&) const = default;
};
// The filter line: type, symmetry, repeat and the 24 box texts exactly as shown, single blanks between.
std::string filterLine(const FilterRecord& r);
Lines filterRecord(const FilterRecord& r);
// As the filter window reads a definition line: a leading blank moves to the end, each doubled blank
// loses one (a blank goes to the end instead), then the fields; missing boxes are "0".
FilterRecord parseFilterLine(std::string_view line);
// Why a "Filter" line, read so, cannot be played: other than its 27 fields (type, symmetry, repeat count and
// the 24 boxes; the blanks left at the end are none), which the padding or the cut would shift. Its texts
// are the filter window's to check.
std::optional<std::string> filterLineRefusal(std::string_view line);

struct QExtensionRecord {
    std::string qext, subpix; // "ON" or "OFF"
    bool operator==(const QExtensionRecord&) const = default;
};
// "Q_extension", then qext, subpix, "0", "0" and a final blank.
Lines qExtensionRecord(const QExtensionRecord& r);
// An empty first field gives "OFF" for both.
QExtensionRecord parseQExtensionLine(std::string_view line);
// Why a "Q_extension" line cannot be played, naming its field: other than four fields (a blank at the end is
// none), the two switches "ON" or "OFF", then two numbers. A line without fields (both switches "OFF") can.
std::optional<std::string> qExtensionLineRefusal(std::string_view line);

// ---- "Hole"

struct HoleRecord {
    std::string shape; // "circle", "single_pixel", ..., or "restore"
    int16_t index = 0, points = 0;
    std::array<int16_t, 20> values{}; // the hole's row of holeTab
    bool isRestore() const { return shape == "restore"; }
    bool operator==(const HoleRecord&) const = default;
};
Lines holeRecord(const HoleRecord& r);
// "restore", 1, the point count of hole 1, twenty zeros.
HoleRecord restoreRecord(int16_t pointsOfHole1);
// Nothing for fewer than 23 fields, a field that is not a 16-bit integer, or a hole index outside 1 to
// 10 (a restore record is taken on its first field alone).
std::optional<HoleRecord> parseHoleLine(std::string_view line);

// ---- "Store QOLMIR": the line is the suffix of the stored curve files

Lines storeQolmirRecord(const std::string& suffix);

// ---- "MAPparameters"

struct MapParametersRecord {
    std::string source;  // Datatype text
    std::string intType; // I, ln(I), ...
    std::string palette; // short palette file name
    std::string maximum; // Tamax2 text (a number, or with E3 / E6)
    std::string minimum; // Tamin text
    std::string scales;  // "Map_scales_on" / "Map_scales_off"
    std::string unit;    // "Map_Unit:_A-1" / "Map_Unit:_cell"
    std::string grid;    // "grid_on" / "Map_grid_off"
    bool operator==(const MapParametersRecord&) const = default;
};
Lines mapParametersRecord(const MapParametersRecord& r);
// Nothing for fewer than 8 fields. An older maximum written with its blanks ("12.5 * E06") is one field.
std::optional<MapParametersRecord> parseMapParametersLine(std::string_view line);
// Why a "MAPparameters" line cannot be played, naming its field: other than its 8 fields, an intensity type
// the map does not draw, or a word of the three switches that is none of their captions (or empty). The
// palette and the limits are the replay's to check.
std::optional<std::string> mapParametersLineRefusal(std::string_view line);
// The colour-scale limit a Tamax2 or Tamin text stands for: "12.5E6" is 12 500 000, "4 * E03" 4000.
// Nothing for a text that is no number (an empty one included) or one beyond the single-float range.
std::optional<float> mapLimitOf(std::string_view text);

// ---- "GRAPHparameters"

struct GraphParametersRecord {
    std::string xmin, xmax, ymin, ymax;  // the limit boxes
    std::string abscissa, ordinate;      // transform lists
    std::string symbolWidth, symbolSize; // boxes
    std::string fontName, fontStyle, fontSize;
    int16_t ierrbar = 0, ibacksub = 0;
    std::string qext, subpix;
    bool operator==(const GraphParametersRecord&) const = default;
};
Lines graphParametersRecord(const GraphParametersRecord& r);
// An empty qext gives "OFF" for both switches. A line of 18 or 19 fields is an older record whose font
// name kept its blanks: the name takes the extra fields. Nothing, with what is wrong in `why`, for fewer
// than 15 fields, more than 19, or switches that do not read (0 or 1, "ON" or "OFF").
std::optional<GraphParametersRecord> parseGraphParametersLine(std::string_view line,
                                                              std::string* why = nullptr);

// ---- "Model"

struct ModelRecord {
    int16_t imodel = 0;
    float rangeMD = 0; // written as a real
    bool operator==(const ModelRecord&) const = default;
};
Lines modelRecord(const ModelRecord& r);
// rangeMD 1 when the second field is empty or missing. Nothing when the map kind does not read.
std::optional<ModelRecord> parseModelLine(std::string_view line);
// The range of the weighted difference maps that the window's box and the records take: the map divides
// by it times each cell's error, and a smaller one (1e-45) overflows every level.
inline constexpr float kMinModelRange = 1e-6f;
inline constexpr float kMaxModelRange = 1e6f;
// Why a "Model" line cannot be played, naming its field: a map kind other than 0 to 5, or for the
// weighted kinds (4, 5) a range that is there but no number from kMinModelRange to kMaxModelRange.
// Nothing when it can.
std::optional<std::string> modelLineRefusal(std::string_view line);

// ---- "Multiple_data_files"

struct MultipleDataFilesRecord {
    int16_t imult = 0;
    std::vector<float> ratios; // forced ratios (mode 5), one per data file, at most 20
    bool operator==(const MultipleDataFilesRecord&) const = default;
};
Lines multipleDataFilesRecord(const MultipleDataFilesRecord& r);
std::optional<MultipleDataFilesRecord> parseMultipleDataFilesLine(std::string_view line);
// Why a line cannot be played with `files` data files loaded, naming its field: a mode that is not one of
// the several-files window's choices (a whole number from 0 to 5, 0 being its hidden first button), or a
// ratio that is no number. With mode 5, whose ratios are taken: a ratio missing for a data file loaded, one
// that is no forced ratio (takesForcedRatio), one beyond those the record holds (the first three data
// files', and one for each further file loaded), or one that `leavesNoData` refuses for the data file it
// is for (the file's number and the ratio; the reason it gives ends the message). Nothing when the line
// can be played.
std::optional<std::string>
multipleDataFilesRefusal(std::string_view line, int32_t files,
                         const std::function<std::optional<std::string>(int32_t, float)>& leavesNoData = {});
// Whether a forced ratio can be taken: the correction multiplies the file's intensities by it and the map and
// the khi2 divide by it, so it must be above 0 with its reciprocal a single float (from FLT_MIN to FLT_MAX).
// And that range as a refusal says it.
bool takesForcedRatio(float ratio);
std::string forcedRatioRange();

// ---- Small records

Lines fitContextRecord(int16_t layer);
// Why a "FitContext" line cannot be played: other than one field, the layer, a whole number.
std::optional<std::string> fitContextLineRefusal(std::string_view line);
Lines proposeParamRecord(); // its line holds a single blank
struct DemoRecord {
    std::string a, b; // datv/demo + a + "_" + b + ".txt"
    bool operator==(const DemoRecord&) const = default;
};
Lines demoRecord(const DemoRecord& r);
std::optional<DemoRecord> parseDemoLine(std::string_view line);

// ---- "FitOK": a fit run after its block

// A fit the user ended ("end fit", QUIT) is recorded as stopped: one argument line, the stop mark, which
// says where the end command ended it, so that its replay ends there too. In the cycles it names the cycle
// at whose start the fit ended; in the final evaluation, the khi2 evaluations the final evaluation had made
// when it heard the command. A fit that ended by its own rules has no argument line, as every "FitOK" of
// older histories: what follows it is the next record, and a program that does not know a mark skips it as
// a line of no keyword.
inline constexpr std::string_view kFitStopMark = "stopped_at_cycle";
inline constexpr std::string_view kFinalStopMark = "stopped_in_final_evaluation";
struct FitStop {
    int32_t cycle = 0;       // the cycle at whose start the fit ended (0: not in the cycles)
    int32_t evaluations = 0; // the final evaluation's khi2 evaluations when it ended (0: not there)
    bool operator==(const FitStop&) const = default;
};
Lines fitOKRecord(std::optional<FitStop> stop = std::nullopt);
// Whether the item is a stop mark (its first field is one of the marks), whatever follows.
bool isFitStopMark(std::string_view item);
// The stop of a mark: a whole number of 1 or more after it. Nothing for any other line.
std::optional<FitStop> parseFitStopMark(std::string_view line);

// ---- "FIT" / "FIT_repeated": the fit block, also the layout of datv/FITdat.txt

// Value, low and high are the texts of the form's boxes (no blanks), so that a replay types exactly
// what was typed.
struct FitParameter {
    int16_t code = 0; // name code (function parameters only)
    std::string value, low, high;
    std::string status; // "fitted", "fixed", "linked"
    int16_t ipa = 0, lpa = 0;
    int16_t linkpar = 0; // linked parameters (ipa 2): value = alink1 * value(linkpar) + alink2
    double alink1 = 0, alink2 = 0;
    bool operator==(const FitParameter&) const = default;
};
struct FitFunction {
    std::string name;
    int16_t icetyp = 0, ityp = 0, idisp = 0;
    std::string cofactor;
    std::vector<FitParameter> parameters; // nptyp of them
    int32_t line = 0;                     // where it was read (not compared)
    bool operator==(const FitFunction& o) const {
        return name == o.name && icetyp == o.icetyp && ityp == o.ityp && idisp == o.idisp &&
               cofactor == o.cofactor && parameters == o.parameters;
    }
};
// One data file's part of the block: background, tilt, functions.
struct FileBlock {
    std::vector<FitParameter> background;
    std::optional<double> tilt; // written when the tilt state is 1
    std::vector<FitFunction> functions;
    int32_t line = 0; // where its "background" line was read (not compared)
    bool operator==(const FileBlock& o) const {
        return background == o.background && tilt == o.tilt && functions == o.functions;
    }
};
// The fifteen context values; kresol and aresol as numbers in the single-float form.
using FitContextValues = std::array<std::string, 15>;
struct FitBlock {
    bool repeated = false; // "FIT_repeated": the multiple-files mode is repeated_function
    FitContextValues context;
    int16_t idimfunc = 0;
    // The graph a one-dimensional model over a regrouped detector curve runs over, by the name the graph
    // settings give its abscissa ("cell_number", "Q", "ln(Q)", ...): its values are in that graph's unit.
    // Written as a third field of the "dimension" line; empty for other models and in older records.
    std::string abscissa;
    std::vector<FileBlock> files; // one, or one per data file when repeated
    bool operator==(const FitBlock&) const = default;
};
// The first line of a block that does not read: its number in the file (the reader's count) and text,
// and what is wrong with it where the line reads but a number in it cannot serve.
struct FitReadError {
    int32_t line = 0;
    std::string text;
    std::string why;
};

// The largest magnitude of a value or bound of a fit set-up: the fit works on it in single precision, with
// bounds a third and three times the value.
inline constexpr double kMaxFitValue = FLT_MAX / 3.0;
// What the messages that refuse a larger one say of it.
inline constexpr const char* kTooLargeForFit =
    "is too large for the fit (its magnitude must stay below 1.134E+38)";

// The most cycles a fit runs: the longest run the fit window offers. A set-up read back, whose fit runs
// with nothing to press, is held to the same.
inline constexpr int32_t kMaxCycles = 100;
// A cycle count (the context's sixth value) as the fit window takes it: an empty text is 0, otherwise a
// number, taken to the nearest whole number (halves to even), from 0 to kMaxCycles. Nothing for any other
// text.
std::optional<int32_t> cycleCountOf(std::string_view text);
// What the messages that refuse a cycle count say of it.
std::string cyclesRefused(std::string_view text);
// Why the values of a context line (its fields) cannot be taken, naming the first that cannot: a cycle
// count the fit window refuses (cycleCountOf); a precision that is no number above 0 within the single
// floats; a resolution (values 9 and 10) that is no number within the single floats, which the resolution
// boxes refuse too; a tilt that is no such number (or empty); a word of the window's choices (robust fit,
// centre fit, background input, centring, multiple files, which may be empty) that is none of them. Values
// the line does not hold are not looked at. Nothing when every value can be taken.
std::optional<std::string> fitContextRefusal(const std::vector<std::string>& fields);

// A context value or box text as the records hold it: without leading and trailing blanks.
std::string trimmed(std::string_view text);
// The context line: the values trimmed, joined by single blanks (an empty value is an empty field).
std::string fitContextLine(const FitContextValues& c);
// The fields of a context line. An older line may hold values with blanks (" none"): while it has more
// than fifteen fields, an empty field standing before a non-empty one is dropped.
std::vector<std::string> fitContextFields(std::string_view line);
std::string fitFunctionLine(const FitFunction& fn);
// The keyword, the context line, "dimension", each file block ("background" with its lines, "tilt",
// "functions" with each function's line and parameter lines), and "FitTest" when the block holds a
// parameter.
Lines fitBlockLines(const FitBlock& b);
// Reads the file blocks that follow the "dimension" line: one, then one more for each further line
// starting with "background". Stops before the next line, which its counts end the block on: the "FitTest"
// that closes a block of parameters, or, for a block of none, the next record's keyword or the end of the
// file. Nothing when the file ends early or a line is not the one expected at its place (each keyword,
// count, number and status is checked, a link must name an earlier parameter, and no value, bound or
// linked value may be larger than kMaxFitValue); the line is then given in `error`.
std::optional<std::vector<FileBlock>> readFileBlocks(ReplayReader& in, FitReadError* error = nullptr);
// Why the "dimension" line's third field cannot name the graph a one-dimensional model runs over.
std::string modelAbscissaRefused(std::string_view name);
// The "dimension" line: the model's dimension and, for a one-dimensional model over a regrouped detector
// curve, the graph it runs over (empty otherwise and in older records).
struct DimensionLine {
    int16_t idimfunc = 0;
    std::string abscissa;
};
// Reads the "dimension" line of a block whose fit type (the context's first value) is `fitType`: the word
// "dimension", the model's dimension, 1 or 2 and that of the fit type, which decides how the model runs
// (a fit type the fit window does not offer takes either), then the graph's abscissa, for a
// one-dimensional model only. Nothing otherwise, with the field that is wrong in `why` (empty for a line
// that is no "dimension" line).
std::optional<DimensionLine> parseDimensionLine(std::string_view line, std::string_view fitType,
                                                std::string* why = nullptr);
// Reads the block after its keyword: context line (its cycle count checked), dimension line and the file
// blocks; "FitTest" is left for the replay, which plays it as a record of its own.
std::optional<FitBlock> readFitBlock(ReplayReader& in, bool repeated, FitReadError* error = nullptr);

// ---- Writing

// Records the fast-start file keeps besides the data-input block and the fit block: "Filter",
// "GRAPHparameters" and "Multiple_data_files" (appended while no fast start runs, iOldProcess < 3).
bool keptInFastStart(Keyword k);

// While a replay plays a record, the step that plays it writes its record again, so that the history of
// the replay is the history replayed. The steps it runs on the way (the filter applied again inside a
// hole, the graph laid out by the curve computation, the fit set-up built again for a "FitTest" or a
// "FitOK") wrote records of their own when the user worked, and those stand in the replayed file, played
// and written again in their turn: meanwhile they are not written. A "Filter" step also writes its
// "Q_extension"; a fit block ("FIT" or "FIT_repeated") is written without its closing "FitTest", which
// is played as a step of its own.
class PlayedRecord {
public:
    explicit PlayedRecord(Keyword played);
    ~PlayedRecord();
    PlayedRecord(const PlayedRecord&) = delete;
    PlayedRecord& operator=(const PlayedRecord&) = delete;

private:
    std::string before_;
};
// Whether a record (keyword line first) is written now: always, but while a replay plays a record
// only that step's own (either fit block keyword for a fit block; for a data input, also its block
// without the keyword, which the start-up wrote).
bool recordedNow(const Lines& lines);

// Appends the record to the history file of this start: nfHisto is closed, a free number taken into it,
// the file opened for append, the lines written and the file closed. With alsoFastStart the record is
// appended to datv/FastStart.txt too. Each file takes the whole record or none of it: a write that
// fails cuts the file back to its former length. False when a file did not take the record.
// A demonstration records nothing: while its treatment is in force (demonstrationInForce) the three writers
// of the history and the fast-start file below write nothing, and say it went well. Its steps call them as
// the user's do; this is the one place that leaves their records out.
bool appendRecord(const Lines& lines, bool alsoFastStart = false);
// Appends the record to datv/FastStart.txt alone (the graph settings of a replay, which are not
// recorded twice in the history file).
bool appendFastStart(const Lines& lines);
// Rewrites datv/FastStart.txt with the lines, whole or not at all (written beside it, then renamed).
bool rewriteFastStart(const Lines& lines);
// Rewrites the file with the lines the same way; false when it could not be written.
bool rewriteWhole(const std::string& path, const Lines& lines);
// Rewrites the file with the text as it stands (its bytes), the same way.
bool rewriteWholeText(const std::string& path, std::string_view text);

} // namespace history
