#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <utility>

#include "app/history.h"
#include "app/value_ranges.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/program_dir.h"

using namespace history;

namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The lines as a file holds them, read back through a replay reader.
struct Replay {
    explicit Replay(const Lines& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        file = textio::TextReader(text);
    }
    textio::TextReader file;
    int32_t count = 0;
    ReplayReader reader{file, count};
};

EnterDataRecord fullRecord(const std::string& dir) {
    EnterDataRecord r;
    r.source = "MOKQ_MO20_(ORN)";
    r.intType = "ln(I)";
    r.palette = "TK_13.pal";
    r.configuration = {"stored_values",   1, 2.5f, "cell_by_cell", 6.0f, 2000.0f, 64.5f, 63.25f, 4.0f,
                       "MOKQ_MO20_(ORN)", 1, 1.0f, 0.0f,           0.0f, 0.35f,   2,     4.0f};
    r.iRefFile = r.iCalFile = r.iBckFile = 1;
    r.reference = {dir + "data/sample/KQempty_cell.dat",
                   {"150000", "0.95", "6", "2000", "5", "64.5", "63.25", "4", "1"}};
    r.calibration = {dir + "data/sample/KQwater.dat",
                     {"120000", "0.5", "6", "2000", "5", "64.5", "63.25", "4", "0.1"}};
    // Outside the program directory, with a blank in the folder and in the name.
    r.background = {"/runs/my runs/KQ back.dat", {"60000", "1", "6", "2000", "5", "64.5", "63.25", "4", "1"}};
    r.dataFiles = {
        {dir + "data/sample/KQsphere.dat", {"150000", "0.85", "6", "2000", "5", "64.5", "63.25", "4", "0.1"}},
        {dir + "KQ2.dat", {"150000", "0.8", "6", "2000", "5", "64.5", "63.25", "4", "0.2"}}};
    return r;
}

FitBlock fitBlock() {
    FitBlock b;
    b.repeated = true;
    b.context = {"2_dim._XY", "ORN",      "none", "no",    "versus_X_axis",
                 "10",        "0.01",     "1/5",  "0.05",  "0.5",
                 "keyboard",  "centered", "none", "0.125", "repeated_function"};
    b.idimfunc = 2;
    FileBlock first;
    first.background = {{0, "12.5", "4.17", "37.5", "fitted", 1, 1, 0, 0, 0},
                        {0, "-0.25", "-1", "1", "fixed", 0, 0, 0, 0, 0}};
    first.tilt = 0.125;
    FitFunction sphere{"sphere", 1, 3, 0, "1", {}};
    sphere.parameters = {{11, "150.25", "10", "500", "fitted", 1, 2, 0, 0, 0},
                         {12, "1.5E-05", "0.", "1", "linked", 2, 0, 3, 2.5, -0.5}};
    first.functions = {sphere, {"flat", 0, 1, 0, "sin", {{21, "3", "0", "10", "fixed", 0, 0, 0, 0, 0}}}};
    FileBlock second = first;
    second.background[1] = {0, "7", "0", "9", "linked", 2, 0, 1, 1, 0}; // a linked background line
    b.files = {first, second};
    return b;
}

} // namespace

TEST(HistoryKeywords, TheTableIsExactAboutSpelling) {
    const struct {
        const char* item;
        std::optional<Keyword> keyword;
    } cases[] = {
        {"EnterData", Keyword::EnterData},
        {"Store QOLMIR", Keyword::StoreQolmir},
        {"FIT_repeated", Keyword::FitRepeated},
        {"Multiple_data_files", Keyword::MultipleDataFiles},
        {"Multiple data files", Keyword::MultipleDataFiles}, // the older spelling is still replayed
        {"END", Keyword::End},
        {"end", Keyword::End},
        {"filter", std::nullopt},
        {"Fit", std::nullopt},
        {"End", std::nullopt},
        {"", std::nullopt},
        {"12", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(keywordOf(c.item), c.keyword) << c.item;
    // Every keyword is written the way the replay reads it.
    for (int k = 0; k <= static_cast<int>(Keyword::End); ++k)
        EXPECT_EQ(keywordOf(keywordText(static_cast<Keyword>(k))), static_cast<Keyword>(k)) << k;
    EXPECT_TRUE(isEndMark("END"));
    EXPECT_FALSE(isEndMark("FitTest"));
}

TEST(HistoryRecords, LayoutsAreTheOnesTheReplayReads) {
    HoleRecord hole{"rectangle", 2, 2, {}};
    for (int v = 0; v < 5; ++v) hole.values[v] = static_cast<int16_t>(std::array{2, 10, 20, 30, 40}[v]);
    hole.values[19] = 3;
    GraphParametersRecord graph{"0.01",         "0.3",  "1",  "1E+04", "Q", "log(I)", "1",  "3",
                                "Arial Narrow", "Bold", "10", 1,       0,   "ON",     "OFF"};
    FilterRecord filter{"sector_Radius", "none", "0", {}};
    filter.boxes.fill("0 ");
    filter.boxes[0] = "0.";
    filter.boxes[1] = "360.";
    filter.boxes[2] = "4";
    filter.boxes[3] = "70.4";
    const struct {
        Lines lines, expected;
    } cases[] = {
        {qExtensionRecord({"ON", "OFF"}), {"Q_extension", "ON OFF 0 0 "}},
        {modelRecord({4, 0.5f}), {"Model", "4 0.5"}},
        {modelRecord({3, 1.0f}), {"Model", "3 1"}},
        {holeRecord(hole), {"Hole", "rectangle 2 2 2 10 20 30 40" + repeat(" 0", 14) + " 3"}},
        {holeRecord(restoreRecord(2)), {"Hole", "restore 1 2" + repeat(" 0", 20)}},
        {storeQolmirRecord("007"), {"Store QOLMIR", "007"}},
        {mapParametersRecord({"MOKQ_MO20_(ORN)", "ln(I)", "TK_13.pal", "12.5E6", "0", "Map_scales_on",
                              "Map_Unit:_A-1", "grid_on"}),
         {"MAPparameters", "MOKQ_MO20_(ORN) ln(I) TK_13.pal 12.5E6 0 Map_scales_on Map_Unit:_A-1 grid_on"}},
        // A blank in the font name would shift the fields after it.
        {graphParametersRecord(graph),
         {"GRAPHparameters", "0.01 0.3 1 1E+04 Q log(I) 1 3 Arial_Narrow Bold 10 1 0 ON OFF 0 0"}},
        {multipleDataFilesRecord({5, {1, 0.5f, 2.25f}}), {"Multiple_data_files", "5 1 0.5 2.25"}},
        {multipleDataFilesRecord({2, {}}), {"Multiple_data_files", "2"}},
        {fitContextRecord(3), {"FitContext", "3"}},
        {proposeParamRecord(), {"ProposeParam", " "}},
        {demoRecord({"2", "1"}), {"Demo", "2 1"}},
        // The box texts as shown: the cleared boxes give doubled blanks.
        {filterRecord(filter), {"Filter", "sector_Radius none 0 0. 360. 4 70.4" + repeat(" 0 ", 20)}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.lines, c.expected) << c.expected[0];
}

TEST(HistoryRecords, TheFitBlockFollowsTheFitFileLayout) {
    const Lines l = fitBlockLines(fitBlock());
    const Lines file = {
        "12.5 4.17 37.5 fitted 1 1", // background lines: 6 fields, the box texts as typed
        "tilt 0.125",
        "functions 2",
        "sphere 1 3 2 0 1",
        "11 150.25 10 500 fitted 1 2",           // 7 fields
        "12 1.5E-05 0. 1 linked 2 0 3 2.5 -0.5", // linked: 10 fields
        "flat 0 1 1 0 sin",
        "21 3 0 10 fixed 0 0",
    };
    Lines expected = {"FIT_repeated",
                      "2_dim._XY ORN none no versus_X_axis 10 0.01 1/5 0.05 0.5 keyboard centered none 0.125 "
                      "repeated_function",
                      "dimension 2", "background 2", "-0.25 -1 1 fixed 0 0"};
    expected.insert(expected.begin() + 4, file[0]);
    expected.insert(expected.end(), file.begin() + 1, file.end());
    expected.insert(expected.end(), {"background 2", file[0], "7 0 9 linked 2 0 1 1 0"}); // linked background
    expected.insert(expected.end(), file.begin() + 1, file.end());
    expected.push_back("FitTest");
    EXPECT_EQ(l, expected);

    // No parameter: no "FitTest". Context values are trimmed, so " none" stays one field.
    FitBlock plain;
    plain.context[4] = " none";
    plain.context[13] = " ";
    plain.idimfunc = 1;
    plain.files.resize(1);
    EXPECT_EQ(fitBlockLines(plain), (Lines{"FIT", repeat(" ", 4) + "none" + repeat(" ", 10), "dimension 1",
                                           "background 0", "functions 0"}));
}

TEST(HistoryRecords, OldContextLinesWithBlanksInAValueReadRight) {
    // " none" and " " as the older writer left them: one and two extra empty fields.
    const std::string old =
        "1_dimension ORN none no  none 10 0.01 1/5 0 0 keyboard centered none 0. straight";
    const std::vector<std::string> f = fitContextFields(old);
    ASSERT_EQ(f.size(), 15u);
    EXPECT_EQ(f[4], "none");
    EXPECT_EQ(f[5], "10");
    EXPECT_EQ(f[14], "straight");
    const std::vector<std::string> g2 =
        fitContextFields("1_dimension ORN none no   10 0.01 1/5 0 0 keyboard centered none 0. straight");
    ASSERT_EQ(g2.size(), 15u);
    EXPECT_EQ(g2[4], "");
    EXPECT_EQ(g2[5], "10");
    // A line of fifteen fields keeps its empty ones.
    EXPECT_EQ(fitContextFields("a b c d  f g h i j k l m n o")[4], "");
}

TEST(HistoryRoundTrip, TheFitBlockReadsBackAndLeavesFitTest) {
    const Lines l = fitBlockLines(fitBlock());
    Replay in(Lines(l.begin() + 1, l.end()));
    FitReadError error;
    EXPECT_EQ(readFitBlock(in.reader, true, &error), fitBlock());
    EXPECT_EQ(in.reader.nextKeyword(), Keyword::FitTest);

    // A function without a name: its line starts with a blank, which the item reader drops.
    FitBlock unnamed = fitBlock();
    unnamed.files[0].functions[0].name.clear();
    const Lines u = fitBlockLines(unnamed);
    Replay back(Lines(u.begin() + 1, u.end()));
    EXPECT_EQ(readFitBlock(back.reader, true), unnamed);
}

// The "dimension" line is read with its block's fit type, which decides how the model runs: the dimension
// must be that of the fit type, and a graph is named for a one-dimensional model only.
TEST(HistoryRecords, TheDimensionLineIsThatOfItsFitType) {
    const struct {
        std::string line, fitType;
        std::optional<DimensionLine> read;
        std::string why; // its start
    } cases[] = {
        {"dimension 2", "2_dim._XY", DimensionLine{2, ""}, ""},
        {"dimension 2", "2_dim._polar", DimensionLine{2, ""}, ""},
        {"dimension 1", "1_dimension", DimensionLine{1, ""}, ""},
        {"dimension 1 ln(Q)", "1_dimension", DimensionLine{1, "ln(Q)"}, ""},
        {"dimension 1", " 1_dimension ", DimensionLine{1, ""}, ""},
        {"dimension 2", "unknown", DimensionLine{2, ""}, ""}, // no fit type to hold it to
        {"dimension 1 Q", "2_dim._XY", std::nullopt,
         "The dimension of the model (field 2) \"1\" is not 2, that of the fit type \"2_dim._XY\"."},
        {"dimension 2", "1_dimension", std::nullopt, "The dimension of the model (field 2) \"2\" is not 1"},
        {"dimension 3", "unknown", std::nullopt, "The dimension of the model (field 2) \"3\" is not 1 or 2."},
        {"dimension 1.5", "1_dimension", std::nullopt, "The dimension of the model (field 2) \"1.5\""},
        {"dimension", "1_dimension", std::nullopt, "The dimension of the model (field 2) \"\""},
        {"dimension 2 Q", "2_dim._XY", std::nullopt, "The abscissa of the model (field 3) \"Q\""},
        {"dimension 1 sqrt(Q)", "1_dimension", std::nullopt, "The abscissa of the model (field 3)"},
        {"dimensions 2", "2_dim._XY", std::nullopt, ""},
        {"dimension 1 Q x", "1_dimension", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line + " / " + c.fitType);
        std::string why = "unchanged";
        const std::optional<DimensionLine> d = parseDimensionLine(c.line, c.fitType, &why);
        ASSERT_EQ(d.has_value(), c.read.has_value());
        if (d) {
            EXPECT_EQ(d->idimfunc, c.read->idimfunc);
            EXPECT_EQ(d->abscissa, c.read->abscissa);
        } else {
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
            if (c.why.empty()) {
                EXPECT_EQ(why, "");
            }
        }
    }
}

TEST(HistoryRoundTrip, AFitBlockLineOfTheWrongKindIsNamed) {
    const Lines l = fitBlockLines(fitBlock());
    const Lines body(l.begin() + 1, l.end() - 1);
    const struct {
        size_t at; // line of the body replaced (its number in the file is at + 1)
        std::string text;
    } cases[] = {
        {1, "dimensions 2"},
        {2, "functions 2"},              // a background count expected
        {3, "12.5 4.17 37.5 fited 1 1"}, // status
        {3, "12.5 4.17 x fitted 1 1"},   // not a number
        {4, "-0.25 -1 1 fixed 3 0"},     // ipa
        {5, "tilt x"},
        {6, "functions 51"},
        {7, "sphere 1 3 2 0"},                   // five fields
        {9, "12 1.5E-05 0. 1 linked 2 0 3 2.5"}, // link fields missing
        {9, "background 2"},
        {9, "12 1.5E-05 0. 1 linked 2 0 4 2.5 -0.5"}, // links to itself
        {3, "12.5 4.17 37.5 linked 2 1 1 1 0"},       // background linked to itself
    };
    for (const auto& c : cases) {
        Lines bad = body;
        bad[c.at] = c.text;
        Replay in(bad);
        FitReadError error;
        EXPECT_EQ(readFitBlock(in.reader, true, &error), std::nullopt) << c.text;
        EXPECT_EQ(error.line, static_cast<int32_t>(c.at + 1)) << c.text;
        EXPECT_EQ(error.text, c.text);
    }
    // Cut short: the end of the file is named.
    Replay cut(Lines(body.begin(), body.begin() + 4));
    FitReadError error;
    EXPECT_EQ(readFitBlock(cut.reader, true, &error), std::nullopt);
    EXPECT_EQ(error.line, 5);
    EXPECT_EQ(error.text, "(end of file)");
}

// The counts of a fit block end it: on "FitTest" when it holds parameters, on the next record (or the end
// of the file) when it holds none. A line they leave was skipped, the fit running on the lines they took.
TEST(HistoryRoundTrip, AFitBlockEndsWhereItsCountsEndIt) {
    const Lines l = fitBlockLines(fitBlock());
    Lines extra(l.begin() + 1, l.end());
    extra.insert(extra.end() - 1, extra[extra.size() - 2]); // the last parameter line once more
    FitBlock none = fitBlock();
    none.files.resize(1);
    none.files[0].background.clear();
    none.files[0].functions.clear();
    const Lines n = fitBlockLines(none);
    ASSERT_EQ(n.back(), "functions 0");
    const Lines empty(n.begin() + 1, n.end());
    const auto plus = [](Lines lines, const std::string& line) {
        lines.push_back(line);
        return lines;
    };
    const struct {
        Lines body;
        int32_t line; // 0: read
    } cases[] = {
        {extra, static_cast<int32_t>(extra.size() - 1)},
        {Lines(l.begin() + 1, l.end() - 1), static_cast<int32_t>(l.size() - 1)}, // no "FitTest"
        {empty, 0},
        {plus(empty, "FitTest"), 0},
        {plus(empty, "Filter"), 0},
        {plus(empty, "sphere 1 3 2 0 1"), static_cast<int32_t>(empty.size() + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.back());
        Replay in(c.body);
        FitReadError error;
        EXPECT_EQ(readFitBlock(in.reader, false, &error).has_value(), c.line == 0);
        if (c.line != 0) {
            EXPECT_EQ(error.line, c.line);
        }
    }
}

// The context's cycle count is held to what the fit window takes: a number that rounds to 0 to 100. Any
// other is refused with its line, before any fit runs (the conversion of 1E+10 had no defined result).
TEST(HistoryRoundTrip, ACycleCountTheFitWindowRefusesIsNamed) {
    const struct {
        const char* cycles;
        bool reads;
    } cases[] = {{"2147483648", false}, {"1e10", false}, {"1e39", false}, {"100000", false},
                 {"100.6", false},      {"-1", false},   {"abc", false},  {"0", true},
                 {"100.4", true},       {"2.5", true},   {"20.", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cycles);
        FitBlock b = fitBlock();
        b.context[5] = c.cycles;
        const Lines lines = fitBlockLines(b);
        Replay in(Lines(lines.begin() + 1, lines.end()));
        FitReadError error;
        const std::optional<FitBlock> read = readFitBlock(in.reader, true, &error);
        EXPECT_EQ(read.has_value(), c.reads);
        EXPECT_EQ(cycleCountOf(c.cycles).has_value(), c.reads);
        if (c.reads) continue;
        EXPECT_EQ(error.line, 1);
        EXPECT_EQ(error.text, lines[1]);
        EXPECT_EQ(error.why,
                  "The number of cycles \"" + std::string(c.cycles) + "\" is not a number from 0 to 100.");
    }
    EXPECT_EQ(cycleCountOf(" 20 "), 20);
    EXPECT_EQ(cycleCountOf("2.5"), 2);
    EXPECT_EQ(cycleCountOf(""), 0);
}

// A several-files line plays a choice of the several-files window; with forced ratios one ratio for each
// data file loaded, at most those the record holds (the first three files', and one for each further file),
// each a forced ratio the files keep intensities under. The reason names the field.
TEST(HistoryRecords, ASeveralFilesLineIsPlayedOrNamesItsField) {
    const auto none = [](int32_t, float) { return std::optional<std::string>(); };
    const auto overflows = [](int32_t file, float ratio) {
        return file == 2 && ratio > 1e30f ? std::optional<std::string>("leaves the file no intensity")
                                          : std::nullopt;
    };
    const struct {
        std::string line;
        int32_t files;
        std::string why; // empty: played
    } cases[] = {
        {"5 1 0.5 0.25", 1, ""},
        {"5 1 0.5 0.25", 3, ""},
        {"5 1 0.5 0.25 2", 4, ""},
        {"5  2", 1, ""}, // a doubled blank: an empty field passed over
        {"2 0 -1 1e30", 2, ""},
        {"0 1 1 1", 1, ""},
        {"5 1 0.5", 3, "the forced ratio of data file 3 (field 4) is missing"},
        {"5 1 0.5 0.25", 4, "the forced ratio of data file 4 (field 5) is missing"},
        {"5 1 1 1 1", 3, "field 5 \"1\" is a forced ratio for data file 4, and 3 data files are loaded"},
        {"5 1 0 1", 1, "the forced ratio of data file 2 (field 3) \"0\" is not a number from"},
        {"5 1 2e38", 2, "the forced ratio of data file 2 (field 3) \"2e38\" leaves the file no intensity"},
        {"5 1 1 2e38", 2, ""}, // the third file is not loaded: nothing to leave
        {"2 x", 1, "the forced ratio of data file 1 (field 2) \"x\" is not a number"},
        {"6 1 1 1", 1, "the mode (field 1) \"6\" is not one of the several-files choices"},
        {"", 1, "the mode (field 1) \"\" is not"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line + " / " + std::to_string(c.files));
        const std::optional<std::string> why = multipleDataFilesRefusal(c.line, c.files, overflows);
        if (c.why.empty()) {
            EXPECT_EQ(why, std::nullopt);
            EXPECT_TRUE(parseMultipleDataFilesLine(c.line));
        } else {
            ASSERT_TRUE(why);
            EXPECT_EQ(why->rfind(c.why, 0), 0u) << *why;
        }
    }
    EXPECT_EQ(multipleDataFilesRefusal("5 1 2e38", 2, none), std::nullopt);
}

TEST(HistoryRecords, EnterDataBlockOfAFreshRunWithOneFile) {
    EnterDataRecord r;
    r.source = "MOKQ_MO20_(ORN)";
    r.intType = "I";
    r.palette = "TK_13.pal";
    r.configuration = {
        "stored_values",   0, 0,    "cell_by_cell", 6.0f, 2000.0f,      std::nullopt, std::nullopt, 4.0f,
        "MOKQ_MO20_(ORN)", 0, 1.0f, 0.0f,           0.0f, std::nullopt, std::nullopt, std::nullopt};
    r.dataFiles = {{"/prog/data/s1.001", {"150000", "1", "6", "2000", "5", "64.5", "64.5", "4", "1"}}};
    const EnterDataLines l = enterDataLines(r, "/prog/");
    const Lines head = {"MOKQ_MO20_(ORN) I TK_13.pal",
                        "Files",
                        "Configuration",
                        "stored_values 0 0 cell_by_cell 6 2000   4 MOKQ_MO20_(ORN) 0 1 0 0",
                        "Reference 0",
                        "Calibration 0",
                        "Background 0",
                        "Samples number 1"};
    Lines history = head;
    history.push_back("data/s1.001 s1.001");
    history.push_back("150000 1 6 2000 5 64.5 64.5 4 1");
    Lines fastStart = {"EnterData"};
    fastStart.insert(fastStart.end(), head.begin(), head.end());
    EXPECT_EQ(l.history, history);
    EXPECT_EQ(l.fastStart, fastStart);

    // The batch input's block: from "Reference" straight to "Samples number".
    r.newRun = true;
    r.iRefFile = 1;
    const Lines batch = enterDataLines(r, "/prog/").history;
    EXPECT_EQ(Lines(batch.begin() + 4, batch.end()), (Lines{"Reference 1", "Samples number 1"}));
}

// The configuration line of older programs holds 14 items; the settings of the corrections follow them
// as far as a program wrote them, and read back as written. A setting that does not read or lies outside
// its values is refused; items after the 17th are a later program's and are passed over.
TEST(HistoryRecords, TheSettingsOfTheCorrectionsFollowTheFourteenItems) {
    const std::string items14 = "stored_values 0 0 cell_by_cell 6 2000 64.5 64.5 4 MOKQ_MO20_(ORN) 0 1 0 0";
    const struct {
        const char* after;
        std::optional<float> calThresh;
        std::optional<int16_t> inormMonit;
        std::optional<float> binning;
        bool writtenBack; // the writer gives the line again
    } cases[] = {
        {"", std::nullopt, std::nullopt, std::nullopt, true},
        {" 0.2", 0.2f, std::nullopt, std::nullopt, true},
        {" 0.5 2", 0.5f, 2, std::nullopt, true},
        {" 0 0 4", 0.0f, 0, 4.0f, true},
        {" 1.5E-05 1 2", 1.5e-5f, 1, 2.0f, true},
        {" -0.1 1 2 later 7", -0.1f, 1, 2.0f, false},
    };
    // No number, an empty item, a threshold beyond the singles; normalisations and binnings outside.
    const char* const refused[] = {" x",       "  0.2",    " 1e39",    " 0.2 3",     " 0.2 -1",
                                   " 0.2 one", " 0.2 1 3", " 0.2 1 0", " 0.2 1 2.5", " 0.2 1 x"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        const std::string line = items14 + c.after;
        const std::optional<EnterDataConfiguration> read = parseConfigurationLine(line);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->CadMon, 0.0f);
        EXPECT_EQ(read->calThresh, c.calThresh);
        EXPECT_EQ(read->inormMonit, c.inormMonit);
        EXPECT_EQ(read->binning, c.binning);
        if (c.writtenBack) {
            EXPECT_EQ(configurationLine(*read), line);
        }
    }
    for (const char* after : refused)
        EXPECT_EQ(parseConfigurationLine(items14 + after), std::nullopt) << after;
    // A setting is written only after those before it.
    EnterDataConfiguration c = *parseConfigurationLine(items14);
    c.binning = 2;
    EXPECT_EQ(configurationLine(c), items14);
}

TEST(HistoryRecords, PathLinesKeepBlanksAndForeignFolders) {
    const struct {
        const char* full;
        const char* line;
    } cases[] = {
        {"/prog/data/s1.001", "data/s1.001 s1.001"},
        {"/prog/s1.001", "s1.001 s1.001"},
        {"/prog/my data/run 1.dat", "my data/run 1.dat run 1.dat"},
        {"/elsewhere/s1.001", "/elsewhere/s1.001 s1.001"}, // kept absolute
        {"/prog-old/s1.001", "/prog-old/s1.001 s1.001"},   // a longer name is not the program folder
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathLine(c.full, "/prog/"), c.line);
        const PathLine back = parsePathLine(c.line, "/prog/");
        EXPECT_EQ(back.path, c.full);
        EXPECT_EQ(back.name, shortName(c.full));
    }
    // Lines written in the older form read as path and name.
    const PathLine old = parsePathLine("data\\s1.001 s1.001", "/prog/");
    EXPECT_EQ(old.path, "/prog/data\\s1.001");
    EXPECT_EQ(old.name, "s1.001");
}

TEST(HistoryRoundTrip, EveryRecordReadsBackAsWritten) {
    Lines file;
    auto add = [&](const Lines& l) { file.insert(file.end(), l.begin(), l.end()); };
    const QExtensionRecord q{"ON", "OFF"};
    FilterRecord filter{"rectangle_H", "centre", "2", {}};
    for (size_t i = 0; i < 24; ++i)
        filter.boxes[i] = i % 3 == 0 ? "0 " : std::to_string(i * 5); // cleared ones
    HoleRecord hole{"circle", 10, 2, {}};
    for (size_t v = 0; v < 20; ++v) hole.values[v] = static_cast<int16_t>(v * 7 - 30);
    const MapParametersRecord map{"MOKQ_MO20_(ORN)", "sqrt(I)",        "grey.pal",    "3.25", "-1",
                                  "Map_scales_off",  "Map_Unit:_cell", "Map_grid_off"};
    const GraphParametersRecord graph{
        "0",       "128", "0.1", "2E+04", "cell_number", "Intensity", "1", "3", "Liberation Sans Narrow",
        "Regular", "9",   0,     1,       "OFF",         "ON"};
    const ModelRecord model{4, 0.5f};
    const MultipleDataFilesRecord mult{5, {1, 0.75f, 1.5f}};
    const DemoRecord demo{"3", "2"};
    add(qExtensionRecord(q));
    add(filterRecord(filter));
    add(holeRecord(hole));
    add(holeRecord(restoreRecord(4)));
    add(mapParametersRecord(map));
    add(graphParametersRecord(graph));
    add(modelRecord(model));
    add(multipleDataFilesRecord(mult));
    add(demoRecord(demo));
    add(fitBlockLines(fitBlock()));
    add(fitContextRecord(2));
    add(fitOKRecord(FitStop{17, 0}));
    add(fitOKRecord(FitStop{0, 233}));
    add(fitOKRecord());
    add(storeQolmirRecord("012"));
    file.push_back("nothing");
    file.push_back("end");

    Replay in(file);
    ReplayReader& r = in.reader;
    auto line = [&] { return r.line().value_or("<end of file>"); };
    EXPECT_EQ(r.nextKeyword(), Keyword::QExtension);
    EXPECT_EQ(parseQExtensionLine(line()), q);
    EXPECT_EQ(r.nextKeyword(), Keyword::Filter);
    FilterRecord trimmed = filter;
    for (std::string& b : trimmed.boxes)
        if (b == "0 ") b = "0";
    EXPECT_EQ(parseFilterLine(line()), trimmed);
    EXPECT_EQ(r.nextKeyword(), Keyword::Hole);
    EXPECT_EQ(parseHoleLine(line()), hole);
    EXPECT_EQ(r.nextKeyword(), Keyword::Hole);
    const auto restore = parseHoleLine(line());
    ASSERT_TRUE(restore);
    EXPECT_TRUE(restore->isRestore());
    EXPECT_EQ(restore->points, 4);
    EXPECT_EQ(r.nextKeyword(), Keyword::MapParameters);
    EXPECT_EQ(parseMapParametersLine(line()), map);
    EXPECT_EQ(r.nextKeyword(), Keyword::GraphParameters);
    EXPECT_EQ(parseGraphParametersLine(line()), graph); // the font name gets its blanks back
    EXPECT_EQ(r.nextKeyword(), Keyword::Model);
    EXPECT_EQ(parseModelLine(line()), model);
    EXPECT_EQ(r.nextKeyword(), Keyword::MultipleDataFiles);
    EXPECT_EQ(parseMultipleDataFilesLine(line()), mult);
    EXPECT_EQ(r.nextKeyword(), Keyword::Demo);
    EXPECT_EQ(parseDemoLine(line()), demo);
    EXPECT_EQ(r.nextKeyword(), Keyword::FitRepeated);
    EXPECT_EQ(readFitBlock(r, true), fitBlock());
    EXPECT_EQ(r.nextKeyword(), Keyword::FitTest);
    EXPECT_EQ(r.nextKeyword(), Keyword::FitContext);
    EXPECT_EQ(line(), "2");
    // A stopped fit's mark, in the cycles or in the final evaluation; a fit that ended by its own rules is
    // followed by the next record.
    EXPECT_EQ(r.nextKeyword(), Keyword::FitOK);
    ASSERT_TRUE(isFitStopMark(r.peekItem().value_or("")));
    EXPECT_EQ(parseFitStopMark(line()), (FitStop{17, 0}));
    EXPECT_EQ(r.nextKeyword(), Keyword::FitOK);
    ASSERT_EQ(r.peekItem(), "stopped_in_final_evaluation 233");
    EXPECT_EQ(parseFitStopMark(line()), (FitStop{0, 233}));
    EXPECT_EQ(r.nextKeyword(), Keyword::FitOK);
    EXPECT_FALSE(isFitStopMark(r.peekItem().value_or("")));
    EXPECT_EQ(r.nextKeyword(), Keyword::StoreQolmir);
    EXPECT_EQ(line(), "012");
    EXPECT_EQ(r.nextKeyword(), Keyword::End); // "nothing" is skipped
    EXPECT_EQ(r.nextKeyword(), std::nullopt);
    EXPECT_EQ(in.count, static_cast<int32_t>(file.size())); // one count per line
}

// The single floats of a record come back as the same singles, also those that take 8 or 9 significant
// digits: the replay checks some of them again, and the steps it replays compute with them.
TEST(HistoryRoundTrip, SingleFloatsReadBackAsTheSameSingles) {
    for (const float v : {std::nextafter(1.0f, 2.0f), std::nextafter(64.5f, 0.0f), 16777215.0f, 0.1f + 1e-8f,
                          -8.51416683f, FLT_MAX, FLT_MIN, 1e-45f}) {
        SCOPED_TRACE(v);
        EnterDataConfiguration c = fullRecord("/prog/").configuration;
        c.tsmooth = v;
        c.calThresh = v;
        // The correction's constants where each can take the single (no denormal, nothing whose seven digits
        // read below the smallest single, a water factor not below 0).
        if (!contextValueRefusal(ContextValue::CadmiumAverage, v)) c.CadAv = c.CadMon = v;
        if (!contextValueRefusal(ContextValue::WaterFactor, v)) c.Fw = v;
        // The context values where each can take the single (a wavelength above 0, a centre within reach).
        if (v >= 1e-30f && v <= 1e5f) c.EWav = c.EDist = c.ECentreX = c.ECentreY = c.EradBC = v;
        EXPECT_EQ(parseConfigurationLine(configurationLine(c)), c);
        EXPECT_EQ(parseModelLine(modelRecord({4, v})[1]), (ModelRecord{4, v}));
        const MultipleDataFilesRecord mult{5, {1, v, v}};
        EXPECT_EQ(parseMultipleDataFilesLine(multipleDataFilesRecord(mult)[1]), mult);
    }
}

TEST(HistoryRoundTrip, TheEnterDataBlockReadsBackValueForValue) {
    const std::string dir = "/prog/";
    EnterDataRecord r = fullRecord(dir);
    const EnterDataLines l = enterDataLines(r, dir);
    {
        Replay in(l.history);
        const auto back = readEnterDataBlock(in.reader, dir, false);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->source, r.source);
        EXPECT_EQ(back->intType, r.intType);
        EXPECT_EQ(back->palette, r.palette);
        EXPECT_EQ(back->configuration, r.configuration);
        EXPECT_EQ(back->reference, r.reference);
        EXPECT_EQ(back->calibration, r.calibration);
        EXPECT_EQ(back->background, r.background);
        EXPECT_EQ(back->dataFiles, r.dataFiles);
        EXPECT_EQ(in.count, static_cast<int32_t>(l.history.size()));
    }
    {
        // The fast start ends at "Samples number"; the reader leaves what follows.
        Lines fast(l.fastStart.begin() + 1, l.fastStart.end());
        fast.push_back("Filter");
        Replay in(fast);
        const auto back = readEnterDataBlock(in.reader, dir, true);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->dataFiles.empty());
        EXPECT_EQ(back->configuration.NbSamples, 1);
        EXPECT_EQ(in.reader.item(), "Filter");
    }
    {
        // The sections the recorder writes for a count of files: every file up to 16, the first alone
        // for a serial run of more (it treats one file at a time). The block reads back whole, and what
        // follows it stays for the replay.
        r.iRefFile = r.iCalFile = r.iBckFile = 0;
        for (const auto& [count, sections] : {std::pair{16, 16}, std::pair{17, 1}, std::pair{20, 1}}) {
            SCOPED_TRACE(count);
            EXPECT_EQ(recordedDataFiles(count, false), sections);
            EXPECT_EQ(recordedDataFiles(count, true), 0);
            r.configuration.NbSamples = static_cast<int16_t>(count - 1);
            r.dataFiles.assign(static_cast<size_t>(sections), r.dataFiles[0]);
            r.dataFiles.back().path = dir + "KQlast.dat";
            Lines lines = enterDataLines(r, dir).history;
            lines.push_back("Filter");
            Replay in(lines);
            const auto back = readEnterDataBlock(in.reader, dir, false);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->configuration.NbSamples, count - 1);
            EXPECT_EQ(back->dataFiles, r.dataFiles);
            EXPECT_EQ(in.reader.item(), "Filter");
        }
        // A serial run of three files records the file it treats alone: the next record's keyword ends
        // the block.
        r.configuration.NbSamples = 2;
        r.dataFiles.resize(1);
        Lines lines = enterDataLines(r, dir).history;
        lines.push_back("Filter");
        Replay in(lines);
        const auto back = readEnterDataBlock(in.reader, dir, false);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->configuration.NbSamples, 2);
        EXPECT_EQ(back->dataFiles, r.dataFiles);
        EXPECT_EQ(in.reader.item(), "Filter");
    }
    {
        // A batch-input block with the reference flag set has no sections to read.
        r.newRun = true;
        r.iRefFile = 1;
        r.configuration.NbSamples = 0;
        Replay in(enterDataLines(r, dir).history);
        const auto back = readEnterDataBlock(in.reader, dir, false);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->newRun);
        EXPECT_EQ(back->configuration.NbSamples, 0);
        EXPECT_EQ(in.reader.line(), std::nullopt);
    }
}

// A file's values line reads nine values, each empty (a box left empty) or a number of a single float, the
// blanks a box takes (recorded as "_") being no part of it; refused, its reason names the field.
TEST(HistoryRecords, AValuesLineTakesNineValuesOfTheirKind) {
    const struct {
        const char* line;
        const char* why; // "" read
    } cases[] = {
        {"150000 0.52 6 2000 5 64.5 64.5 4 0.1", ""},
        {"1_000 0.52 6 2000 5 -3 17000 ____4_ 0.5", ""},
        {"150000    5    ", ""}, // empty boxes, a blank left at the end
        {"150000 1 6 2000 5 -20000 20000 0 3.4028235E+38", ""},
        // A file's transmission or thickness of 0 is what the correction makes of it.
        {"1_000 0.52 6 2000 5 -3 17000 ____4_ 0", ""},
        {"1000 0 6 2000 5 64.5 64.5 4 0.1", ""},
        {"150000 0,52 6 2000 5 64.5 64.5 4 0.1", " holds a comma in field 2 \"0,52\""},
        {"150000 0.52 6 2000 5 64.5 64.5 4", " holds 8 fields of the 9"},
        {"150000 0.52 6 2000 5 64.5 64.5 64.5 4 0.1", " holds 10 fields of the 9"},
        {"150000 x 6 2000 5 64.5 64.5 4 0.1", ": field 2 (the transmission) \"x\" is not a number"},
        {"150000 0.52 6 2000 5 64.5 64.5 4 NaN", ": field 9 (the thickness) \"NaN\" is not a number"},
        {"150000 0.52 inf 2000 5 64.5 64.5 4 0.1", ": field 3 (the wavelength) \"inf\" is not a number"},
        {"150000 0.52 6 1e39 5 64.5 64.5 4 0.1",
         ": field 4 (the distance) \"1e39\" is beyond the single floats"},
        {"150000 0.52 6 2000 5 64.5 64.5 1e308 0.1",
         ": field 8 (the beam-catcher radius) \"1e308\" is beyond"},
        {"150000 0.52 6 2000 4.9e-324 64.5 64.5 4 0.1",
         ": field 5 (the cell size) \"4.9e-324\" is too small"},
        {"150000 0.52 6 2000 5 64.5 64.5 4 -0.1",
         ": field 9 (the thickness) \"-0.1\" must not be below 0 (0 is taken as 1)"},
        // Each value within what it can mean.
        {"-1 0.52 6 2000 5 64.5 64.5 4 0.1", ": field 1 (the monitor) \"-1\" must be above 0"},
        {"0 0.52 6 2000 5 64.5 64.5 4 0.1", ": field 1 (the monitor) \"0\" must be above 0"},
        {"150000 5 6 2000 5 64.5 64.5 4 0.1",
         ": field 2 (the transmission) \"5\" must lie from 0 to 1 (0 stands for none)"},
        {"150000 -1 6 2000 5 64.5 64.5 4 0.1", ": field 2 (the transmission) \"-1\" must lie from 0 to 1"},
        {"150000 1e30 6 2000 5 64.5 64.5 4 0.1", ": field 2 (the transmission) \"1e30\" must lie from 0"},
        {"150000 1e-40 6 2000 5 64.5 64.5 4 0.1",
         ": field 2 (the transmission) \"1e-40\" is too small for a single float"},
        {"150000 0.52 0 2000 5 64.5 64.5 4 0.1", ": field 3 (the wavelength) \"0\" must be above 0"},
        {"150000 0.52 -1 2000 5 64.5 64.5 4 0.1", ": field 3 (the wavelength) \"-1\" must be above 0"},
        {"150000 0.52 6 -1 5 64.5 64.5 4 0.1", ": field 4 (the distance) \"-1\" must lie above 0"},
        {"150000 0.52 6 1e30 5 64.5 64.5 4 0.1",
         ": field 4 (the distance) \"1e30\" must lie above 0 and at most 1000000 mm"},
        {"150000 0.52 6 2000 0 64.5 64.5 4 0.1", ": field 5 (the cell size) \"0\" must be above 0"},
        {"150000 0.52 6 2000 5 1e30 64.5 4 0.1",
         ": field 6 (the centre X) \"1e30\" must lie from -20000 to 20000 cells"},
        {"150000 0.52 6 2000 5 64.5 -20001 4 0.1", ": field 7 (the centre Y) \"-20001\" must lie from"},
        {"150000 0.52 6 2000 5 64.5 64.5 -4 0.1",
         ": field 8 (the beam-catcher radius) \"-4\" must not be below 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<std::string> why = contextLineRefusal(c.line);
        EXPECT_EQ(parseContextLine(c.line).has_value(), !why);
        if (std::string(c.why).empty()) {
            EXPECT_EQ(why, std::nullopt);
        } else {
            ASSERT_TRUE(why);
            EXPECT_EQ(why->rfind(c.why, 0), 0u) << *why;
        }
    }
}

// A configuration line's values take the rule of a values line's, in the same words: a centre or a radius of
// 4.9e-324 was taken as 0 without a word and a wavelength of 3.5e38 was "not a number" there. The water
// factor and the cadmium constants take the rule of their boxes: a line holding "Infinity" or a negative
// water factor is one no input writes.
TEST(HistoryRecords, AConfigurationLineTakesItsValuesByTheRuleOfEveryRecord) {
    const std::vector<std::string> line14 = {"stored_values",
                                             "0",
                                             "0",
                                             "cell_by_cell",
                                             "6",
                                             "2000",
                                             "64.5",
                                             "64.5",
                                             "4",
                                             "MOKQ_MO20_(ORN)",
                                             "0",
                                             "1",
                                             "0",
                                             "0"};
    const struct {
        size_t field; // from 1
        const char* text;
        const char* name;
        const char* why;        // "" read
        size_t valuesLineField; // the same value in a values line, 0 for none
    } cases[] = {
        {5, "3.5e38", "the wavelength", "is beyond the single floats", 3},
        {7, "4.9e-324", "the centre X", "is too small for a single float (below 1.175495E-38)", 6},
        {9, "4.9e-324", "the beam-catcher radius", "is too small for a single float (below 1.175495E-38)", 8},
        {9, "-4", "the beam-catcher radius", "must not be below 0", 8},
        {12, "Infinity", "the water factor", "is not a number", 0},
        {12, "-1", "the water factor", "must not be below 0 (0 is taken as 1)", 0},
        {12, "1e-39", "the water factor", "is too small for a single float (below 1.175495E-38)", 0},
        {13, "3.5e38", "the cadmium average", "is beyond the single floats", 0},
        {14, "1e-39", "the cadmium monitor", "is too small for a single float (below 1.175495E-38)", 0},
        {12, "0", "the water factor", "", 0},
        {13, "-5", "the cadmium average", "", 0},
        {9, "", "the beam-catcher radius", "", 0}, // never set
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.text);
        std::vector<std::string> f = line14;
        f[c.field - 1] = c.text;
        std::string line;
        for (const std::string& field : f) line += (line.empty() ? "" : " ") + field;
        const std::optional<std::string> why = configurationRefusal(line);
        EXPECT_EQ(parseConfigurationLine(line).has_value(), !why);
        if (std::string(c.why).empty()) {
            EXPECT_EQ(why, std::nullopt);
            continue;
        }
        EXPECT_EQ(why, "field " + std::to_string(c.field) + " of the configuration line (" + c.name + ") \"" +
                           c.text + "\" " + c.why);
        if (c.valuesLineField == 0) continue;
        std::vector<std::string> v = {"150000", "0.52", "6", "2000", "5", "64.5", "64.5", "4", "0.1"};
        v[c.valuesLineField - 1] = c.text;
        std::string values;
        for (const std::string& field : v) values += (values.empty() ? "" : " ") + field;
        EXPECT_EQ(contextLineRefusal(values), ": field " + std::to_string(c.valuesLineField) + " (" + c.name +
                                                  ") \"" + c.text + "\" " + c.why);
    }
}

// A values line's cell size (field 5) is the one the program writes into every line: an empty one is named,
// where its values were taken as 0 from it on.
TEST(HistoryRecords, AValuesLineWithoutItsCellSizeIsNamed) {
    EXPECT_EQ(contextLineRefusal("150000 0.52 6 2000  64.5 64.5 4 0.1"),
              ": field 5 (the cell size) \"\" is empty: every values line holds the cell size");
}

TEST(HistoryRoundTrip, ShortOrBadRecordsAreRefused) {
    const Lines block = enterDataLines(fullRecord("/prog/"), "/prog/").history;
    // The block cut after each of its lines. Cut after its first data file, it is a serial run's input of
    // the file it treats, which may end a history: it names that file alone under the count of both.
    const size_t firstFileEnds = block.size() - 2;
    for (size_t n = 0; n + 1 < block.size(); ++n) {
        Replay in(Lines(block.begin(), block.begin() + static_cast<long>(n)));
        const std::optional<EnterDataRecord> back = readEnterDataBlock(in.reader, "/prog/", false);
        if (n != firstFileEnds) {
            EXPECT_EQ(back, std::nullopt) << n;
            continue;
        }
        ASSERT_TRUE(back);
        EXPECT_EQ(back->configuration.NbSamples, 1);
        EXPECT_EQ(back->dataFiles, std::vector<RecordedFile>{fullRecord("/prog/").dataFiles[0]});
    }
    Lines badNumber = block;
    badNumber[3] = "stored_values x 0 cell_by_cell 6 2000 64.5 64.5 4 MOKQ 1 1 0 0";
    Replay bad(badNumber);
    EXPECT_EQ(readEnterDataBlock(bad.reader, "/prog/", false), std::nullopt);

    EXPECT_EQ(parseHoleLine("circle 11 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"), std::nullopt); // index
    EXPECT_EQ(parseHoleLine("circle 1 2 0 0 0"), std::nullopt);                                    // short
    EXPECT_EQ(parseMapParametersLine("a b c"), std::nullopt);
    EXPECT_EQ(parseQExtensionLine(""), (QExtensionRecord{"OFF", "OFF"}));
    EXPECT_EQ(parseModelLine("4 "), (ModelRecord{4, 1.0f}));
    EXPECT_EQ(parseGraphParametersLine("0 1 0 1 a b 1 1 Arial c 9 0 0  ON 0 0")->subpix, "OFF");
    for (const char* mark : {"stopped_at_cycle", "stopped_at_cycle 0", "stopped_at_cycle -2",
                             "stopped_at_cycle 2.5", "stopped_at_cycle x", "stopped_at_cycle 2 3",
                             "stopped_at_cycle 9999999999", "stopped_in_final_evaluation",
                             "stopped_in_final_evaluation 0", "stopped_in_final_evaluation 4 5"}) {
        EXPECT_TRUE(isFitStopMark(mark)) << mark;
        EXPECT_EQ(parseFitStopMark(mark), std::nullopt) << mark;
    }
    EXPECT_FALSE(isFitStopMark("FitTest"));
    EXPECT_EQ(parseFitStopMark("FitTest 2"), std::nullopt);
}

// A colour-scale limit reads as the limit box takes it, or not at all.
TEST(HistoryRecords, TheMapLimitTextGivesItsValueOrNothing) {
    const struct {
        const char* text;
        std::optional<float> value;
    } cases[] = {{"12.5E6", 12500000.0f},    {"3.25", 3.25f},           {"4E3", 4000.0f},
                 {"4 * E03", 4000.0f},       {"2.5 * E06", 2500000.0f}, {"-8.51416683", -8.51416683f},
                 {"3.4028235E+38", FLT_MAX}, {"", std::nullopt},        {"nan", std::nullopt},
                 {"abc", std::nullopt},      {"5x", std::nullopt},      {"1,5", std::nullopt},
                 {"inf", std::nullopt},      {"-inf", std::nullopt},    {"1e400", std::nullopt},
                 {"3.5E+38", std::nullopt},  {"* E03", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(mapLimitOf(c.text), c.value) << c.text;
    // An older record wrote a maximum in millions with its blanks.
    const auto old = parseMapParametersLine("MOKQ_(ORN) I TK_13.pal 12.5 * E06 0 Map_scales_on Map_Unit:_A-1 "
                                            "Map_grid_off");
    ASSERT_TRUE(old);
    EXPECT_EQ(*old, (MapParametersRecord{"MOKQ_(ORN)", "I", "TK_13.pal", "12.5 * E06", "0", "Map_scales_on",
                                         "Map_Unit:_A-1", "Map_grid_off"}));
}

class HistoryFileTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        g.histoPath = path("tmp/st20180315_0907.txt");
        g.fastPath = path("datv/FastStart.txt");
        write("tmp/st20180315_0907.txt", "EnterData\r\n");
        write("datv/FastStart.txt", "EnterData\r\nSamples number 1\r\n");
    }
    void TearDown() override {
        textio::closeAll();
        ProgramDirTest::TearDown();
    }
};

TEST_F(HistoryFileTest, RecordsAreAppendedWholeToTheFilesTheyBelongTo) {
    g.nfHisto = static_cast<int16_t>(textio::freeFile());
    ASSERT_EQ(textio::open(g.nfHisto, path("tmp/other.txt"), textio::OpenMode::Output),
              textio::OpenStatus::Ok);
    EXPECT_TRUE(appendRecord(modelRecord({1, 1.0f})));
    EXPECT_TRUE(appendRecord(filterRecord({"circle", "none", "0", {}}), true));
    EXPECT_FALSE(textio::isOpen(g.nfHisto)); // closed after each record
    const std::string filter = "Filter\r\ncircle none 0" + std::string(24, ' ') + "\r\n";
    EXPECT_EQ(read("tmp/st20180315_0907.txt"), "EnterData\r\nModel\r\n1 1\r\n" + filter);
    EXPECT_EQ(read("datv/FastStart.txt"), "EnterData\r\nSamples number 1\r\n" + filter);

    EXPECT_TRUE(rewriteFastStart(enterDataLines({}, dir).fastStart));
    EXPECT_EQ(read("datv/FastStart.txt").substr(0, 11), "EnterData\r\n");

    g.histoPath = path("no such folder/st.txt");
    EXPECT_FALSE(appendRecord(modelRecord({1, 1.0f})));
}

TEST_F(HistoryFileTest, ARecordThatCannotBeWrittenWholeLeavesNoPart) {
    // A file-size limit just past the present history file: the record's write fails half-way.
    const std::string before = read("tmp/st20180315_0907.txt");
    Lines big = {"Hole"};
    for (int i = 0; i < 3000; ++i) big.push_back("circle 1 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    limit.rlim_cur = before.size() + 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool written = appendRecord(big);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(read("tmp/st20180315_0907.txt"), before);
    // The next record goes in after the cut.
    EXPECT_TRUE(appendRecord(modelRecord({0, 1.0f})));
    EXPECT_EQ(read("tmp/st20180315_0907.txt"), before + "Model\r\n0 1\r\n");
}

// While a replay plays a step, the fit's records are written as that step's own: a fit block under either
// fit keyword, without the "FitTest" that closes it (played as its own step); nothing of a block rebuilt
// for "FitTest" or "FitOK"; outside a replay the whole block.
TEST_F(HistoryFileTest, APlayedStepWritesOnlyItsOwnPartOfTheFitRecords) {
    const Lines block = {"FIT", "ctx", "dimension 2", "background 0", "functions 0", "FitTest"};
    const Lines repeated = {"FIT_repeated", "ctx", "dimension 2", "background 0", "functions 0", "FitTest"};
    const auto without = [](Lines l) {
        l.pop_back();
        return l;
    };
    const struct {
        std::optional<Keyword> played;
        Lines record, written;
    } cases[] = {
        {std::nullopt, block, block},
        {Keyword::Fit, block, without(block)},
        {Keyword::FitRepeated, repeated, without(repeated)},
        {Keyword::Fit, repeated, without(repeated)},
        {Keyword::FitTest, block, {}},
        {Keyword::FitTest, {"FitTest"}, {"FitTest"}},
        {Keyword::FitOK, block, {}},
        {Keyword::FitOK, {"FitOK"}, {"FitOK"}},
        {Keyword::ProposeParam, proposeParamRecord(), proposeParamRecord()},
        {Keyword::ProposeParam, block, {}},
        {Keyword::FitContext, fitContextRecord(3), fitContextRecord(3)},
        {Keyword::Filter, block, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.played ? std::string(keywordText(*c.played)) : "no replay");
        write("tmp/st20180315_0907.txt", "");
        std::optional<PlayedRecord> played;
        if (c.played) played.emplace(*c.played);
        EXPECT_TRUE(appendRecord(c.record));
        std::string expected;
        for (const std::string& l : c.written) expected += l + "\r\n";
        EXPECT_EQ(read("tmp/st20180315_0907.txt"), expected);
    }
}
