// The argument lines of a history file, read by the replay: each record's reader on a line of 100 KB and
// of 1 MB that no user wrote (a hand-edited or damaged history). A reader must take time in proportion to
// its line: the "Filter" line of doubled blanks and the fit context line of many empty fields had taken
// time in proportion to its square (4.4 s at 100 KB, 221 s at 1 MB for the filter line).
// Arguments: the line's length in bytes. Counter: bytes read per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/form1.h"
#include "app/history.h"
#include "platform/forms/message_box.h"
#include "platform/text_io.h"
#include "program_dir.h"

namespace {

// Doubled blanks between short fields: every blank pair is a field the readers drop or keep empty.
std::string doubledBlanks(size_t bytes) {
    std::string s = "sector_Radius none 0";
    while (s.size() < bytes) s += "  1";
    s.resize(bytes);
    return s;
}

// Blanks alone after the fields a record needs: empty fields by the hundred thousand.
std::string trailingBlanks(std::string_view start, size_t bytes) {
    std::string s(start);
    if (s.size() < bytes) s.append(bytes - s.size(), ' ');
    return s;
}

// Many short fields.
std::string manyFields(std::string_view start, size_t bytes) {
    std::string s(start);
    while (s.size() < bytes) s += " 7";
    return s;
}

// Times `read` on `line`; what it gives the last time must be what `due` says, else the benchmark fails
// (a reader that stopped early, or a fixture it refuses, times nothing).
template <typename Read, typename Due>
void run(benchmark::State& state, const std::string& line, Read read, Due due, const char* what) {
    std::optional<decltype(read(line))> last;
    for (auto _ : state) {
        last.emplace(read(line));
        benchmark::DoNotOptimize(*last);
    }
    if (!last || !due(*last)) state.SkipWithError(what);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.size()));
}

void BM_FilterDoubledBlanks(benchmark::State& state) {
    const std::string line = doubledBlanks(static_cast<size_t>(state.range(0)));
    run(
        state, line, [](std::string_view l) { return history::parseFilterLine(l); },
        [](const history::FilterRecord& r) { return r.type == "sector_Radius" && r.boxes[23] == "1"; },
        "the line did not read as a ring of 24 boxes of 1");
}
BENCHMARK(BM_FilterDoubledBlanks)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FilterBlanksAlone(benchmark::State& state) {
    const std::string line =
        trailingBlanks(" sector_Radius none 0 0. 360. 5 60", static_cast<size_t>(state.range(0)));
    run(
        state, line, [](std::string_view l) { return history::parseFilterLine(l); },
        [](const history::FilterRecord& r) {
            return r.type == "sector_Radius" && r.boxes[3] == "60" && r.boxes[4] == "" && r.boxes[23] == "";
        },
        "the line did not read as the ring 0. 360. 5 60 and its blanks");
}
BENCHMARK(BM_FilterBlanksAlone)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The fit context line and the check the replay makes of it before it refuses it: every empty field is
// read, and the line is refused.
struct ContextRead {
    size_t fields = 0;
    bool refused = false;
};
ContextRead readContext(std::string_view l) {
    const std::vector<std::string> f = history::fitContextFields(l);
    return {f.size(), history::fitContextRefusal(f).has_value()};
}

void BM_FitContextBlanks(benchmark::State& state) {
    const std::string line = trailingBlanks("RFit_0 1 0 0 0 20", static_cast<size_t>(state.range(0)));
    run(
        state, line, readContext,
        [&](const ContextRead& r) { return r.refused && r.fields > line.size() / 2; },
        "the line's empty fields were not read, or the line was not refused");
}
BENCHMARK(BM_FitContextBlanks)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FitContextDoubledBlanks(benchmark::State& state) {
    std::string line = "RFit_0 1 0 0 0 20";
    while (line.size() < static_cast<size_t>(state.range(0))) line += "  x";
    run(
        state, line, readContext,
        [&](const ContextRead& r) { return r.refused && r.fields > line.size() / 3; },
        "the line's fields were not read, or the line was not refused");
}
BENCHMARK(BM_FitContextDoubledBlanks)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Readers that take any of the same three kinds of line, each on all three. A reader says whether it took the
// line ('r') or refused it ('x'); each reader's three answers are checked after the timing against those
// it gives when it reads each line to its end, so that a reader that comes to stop early, or a fixture it
// comes to refuse, shows.
using Reader = std::function<bool(std::string_view)>;
void readThreeKinds(benchmark::State& state, const Reader& read, std::string_view expected) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    const std::string lines[] = {trailingBlanks("1", bytes), manyFields("1", bytes), doubledBlanks(bytes)};
    std::string answers;
    for (auto _ : state) {
        answers.clear();
        for (const std::string& l : lines) answers += read(l) ? 'r' : 'x';
    }
    if (answers != expected)
        state.SkipWithError(
            ("the reader answered " + answers + " where " + std::string(expected) + " is due").c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 3 * static_cast<int64_t>(bytes));
}

template <typename T> bool taken(const std::optional<T>& read) {
    return read.has_value();
}

const struct {
    const char* name;
    Reader read;
    const char* expected; // the answers on the blanks, the fields and the doubled blanks
} kOtherReaders[] = {
    {"MapParameters", [](std::string_view l) { return taken(history::parseMapParametersLine(l)); }, "rrr"},
    {"Demo", [](std::string_view l) { return taken(history::parseDemoLine(l)); }, "rrr"},
    // A path line is never refused: the path read is what it gives.
    {"Path", [](std::string_view l) { return !history::parsePathLine(l, "/tmp/").path.empty(); }, "rrr"},
};

// Records whose readers take few or none of those three lines: each is timed on its own record followed by
// what a hand-edited line may hold after it, to range(0) bytes. A reader that passes over the fields after
// those it takes (the configuration line after its 17th, a hole after its 23rd, a model line after its
// 2nd) or reads each as one more value (the several-files ratios) gets more fields and doubled blanks too;
// the others, blanks.
enum class After { Blanks, Fields, DoubledBlanks };
std::string recordAnd(std::string_view record, After after, size_t bytes) {
    switch (after) {
    case After::Blanks:
        return trailingBlanks(record, bytes);
    case After::Fields:
        return manyFields(record, bytes);
    case After::DoubledBlanks:
        break;
    }
    std::string s(record);
    while (s.size() < bytes) s += "  1";
    return s;
}

struct RecordLines {
    const char* name;
    Reader read;
    const char* record; // as the program writes it
    std::vector<After> after;
    // Whether the reader takes the long lines. A stop mark holds 2 fields and a dimension line at most 3, of
    // a few bytes each: a blank after them is a field too many, and no line they take is long. Their
    // benchmarks are named for the refusal they time.
    bool takesLongLines;
};
const RecordLines kRecordLines[] = {
    {"Context",
     [](std::string_view l) { return taken(history::parseContextLine(l)); },
     "150000 0.83 6 2000 5 64.5 64.5 4 0.1",
     {After::Blanks},
     true},
    {"Hole",
     [](std::string_view l) { return taken(history::parseHoleLine(l)); },
     "circle 1 2 1 64 64 64 69 0 0 0 0 0 0 0 0 0 0 0 0 0 0 3",
     {After::Blanks, After::Fields, After::DoubledBlanks},
     true},
    {"Model",
     [](std::string_view l) { return !history::modelLineRefusal(l); },
     "4 2.5",
     {After::Blanks, After::Fields, After::DoubledBlanks},
     true},
    // Three data files side by side, each with the ratio 1 the several-files choice records.
    {"MultipleDataFiles",
     [](std::string_view l) { return !history::multipleDataFilesRefusal(l, 3); },
     "2 1 1 1",
     {After::Blanks, After::Fields, After::DoubledBlanks},
     true},
    {"Configuration",
     [](std::string_view l) { return taken(history::parseConfigurationLine(l)); },
     "stored_values 1 0.2 cell_by_cell 6 2000 64.5 64.5 4 MOKQ_MO20_(ORN) 0 1 0 0 0.35 1 1",
     {After::Blanks, After::Fields, After::DoubledBlanks},
     true},
    {"QExtension",
     [](std::string_view l) { return !history::qExtensionLineRefusal(l); },
     "ON OFF 0 0 ",
     {After::Blanks},
     true},
    {"GraphParameters",
     [](std::string_view l) { return taken(history::parseGraphParametersLine(l)); },
     "0.01 0.3 1 1E+04 Q log(I) 1 3 Arial_Narrow Bold 10 1 0 ON OFF 0 0",
     {After::Blanks},
     true},
    {"FitStopMark",
     [](std::string_view l) { return taken(history::parseFitStopMark(l)); },
     "stopped_at_cycle 3",
     {After::Blanks},
     false},
    {"Dimension",
     [](std::string_view l) { return taken(history::parseDimensionLine(l, "RFit_0")); },
     "dimension 2",
     {After::Blanks},
     false},
};

// The reader must take the record alone, else the fixture is wrong and the benchmark fails before timing;
// after the timing, it must have taken every long line (or refused each, for a benchmark of refusals).
void readRecordLines(benchmark::State& state, const RecordLines& r) {
    if (!r.read(r.record)) {
        state.SkipWithError(("the reader refuses the record \"" + std::string(r.record) + "\"").c_str());
        return;
    }
    const size_t bytes = static_cast<size_t>(state.range(0));
    std::vector<std::string> lines;
    for (After a : r.after) lines.push_back(recordAnd(r.record, a, bytes));
    const std::string due(lines.size(), r.takesLongLines ? 'r' : 'x');
    std::string answers;
    for (auto _ : state) {
        answers.clear();
        for (const std::string& l : lines) answers += r.read(l) ? 'r' : 'x';
    }
    if (answers != due)
        state.SkipWithError(("the reader answered " + answers + " where " + due + " is due").c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(lines.size()) *
                            static_cast<int64_t>(bytes));
}

const bool kRegistered = [] {
    for (const auto& r : kOtherReaders)
        benchmark::RegisterBenchmark(
            (std::string("BM_Record") + r.name).c_str(),
            [&r](benchmark::State& state) { readThreeKinds(state, r.read, r.expected); })
            ->Arg(100000)
            ->Arg(1000000)
            ->Unit(benchmark::kMillisecond);
    for (const auto& r : kRecordLines)
        benchmark::RegisterBenchmark(
            (std::string("BM_Record") + r.name + (r.takesLongLines ? "" : "Refused")).c_str(),
            [&r](benchmark::State& state) { readRecordLines(state, r); })
            ->Arg(100000)
            ->Arg(1000000)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

// The configuration line as the program writes it, read by the data-input block of every replay: one pass
// over its fields that checks and takes each (checked first, then split and taken again, it read at half
// the speed).
void BM_RecordConfigurationAsWritten(benchmark::State& state) {
    const std::string line =
        "stored_values 1 0.2 cell_by_cell 6 2000 64.5 64.5 4 MOKQ_MO20_(ORN) 0 1 0 0 0.35 1 1";
    run(
        state, line, [](const std::string& l) { return history::parseConfigurationLine(l); },
        [](const auto& c) { return c.has_value(); }, "the configuration line was refused");
}
BENCHMARK(BM_RecordConfigurationAsWritten);

// The fit block as the replay reads a "FIT" record, with one long line in each of two blocks: a background
// parameter line and a function line, each ended by blanks. Every block must read: a block refused before
// its long line would time nothing. (The long context line, which is refused, is timed above.)
void BM_FitBlockLines(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    const std::string start =
        "1_dimension ORN none no none 20 0.01 1/5 0 0 keyboard centered none 0. straight\r\ndimension 1\r\n";
    const std::string blocks[] = {
        start + "background 1\r\n" + trailingBlanks("1 0.1 10 fitted 1 1", bytes) +
            "\r\nfunctions 0\r\nFitTest\r\n",
        start + "background 0\r\nfunctions 1\r\n" + trailingBlanks("sphere 0 5 2 0 1", bytes) +
            "\r\n11 10 3.3 30 fitted 1 2\r\n5 100 33 300 fixed 0 0\r\nFitTest\r\n",
    };
    size_t read = 0;
    std::string refused;
    for (auto _ : state) {
        for (const std::string& b : blocks) {
            textio::TextReader text(b);
            int32_t count = 0;
            history::ReplayReader in(text, count);
            history::FitReadError error;
            const std::optional<history::FitBlock> block = history::readFitBlock(in, false, &error);
            if (block) {
                ++read;
            } else if (refused.empty()) {
                refused = "line " + std::to_string(error.line) + ": " + error.why;
            }
            benchmark::DoNotOptimize(block);
        }
    }
    if (!refused.empty())
        state.SkipWithError(("a fit block was refused, " + refused).c_str());
    else if (read != std::size(blocks) * static_cast<size_t>(state.iterations()))
        state.SkipWithError("a fit block was not read");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FitBlockLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The replay as the user ran it: the sample's data input, then one long line of range(0) bytes. Each
// iteration replays the history from the start panel's button. range(1) says which line:
// 0, a "Filter" ring the replay plays: its 27 fields apart by doubled blanks (each pair reads as one
// blank), then a run of blanks to the length, which the reading moves to the end and drops;
// 1, a "FIT" context line of doubled blanks, refused;
// 2, a "Filter" line of the ring and then "0" fields apart by doubled blanks to the length, refused for
// its count of fields.
enum LongLine { FilterPlayed = 0, FitRefused = 1, FilterRefused = 2 };

void BM_ReplayLongLine(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    const auto kind = static_cast<LongLine>(state.range(1));
    bench::StartedProgram p("vraq_bench_long_lines");
    bench::readSampleFiles(p.dir);
    std::string history = bench::historyText();
    if (history.rfind("EnterData", 0) != 0) {
        state.SkipWithError("the data input was not recorded");
        return;
    }
    std::string line;
    switch (kind) {
    case FilterPlayed:
        line = "sector_Radius  none  0  0  360  5  60";
        for (int box = 4; box < 24; ++box) line += "  0";
        line = trailingBlanks(line, bytes);
        break;
    case FitRefused:
        line = "RFit_0 1 0 0 0 20";
        while (line.size() < bytes) line += "  x";
        break;
    case FilterRefused:
        line = "sector_Radius  none  0  0  360  5  60";
        while (line.size() < bytes) line += "  0";
        break;
    }
    history += (kind == FitRefused ? "FIT\r\n" : "Filter\r\n") + line + "\r\n";
    const std::string replayed = p.dir + "tmp/long_line.txt";
    if (!bench::writeFile(replayed, history)) {
        state.SkipWithError("the history could not be written");
        return;
    }
    g.idebug = 0; // the replay's own time, without the debug log
    for (auto _ : state) bench::replayFromStartPanel(replayed);
    const std::vector<std::string> shown = forms::shownMessages();
    if (kind == FilterPlayed) {
        // Played to its last line: no message, the ring's cells selected.
        if (!shown.empty())
            state.SkipWithError(("the filter line was not played: " + shown.front()).c_str());
        else if (g.nlOld != bench::lineCount(history) || g.icomax == 0)
            state.SkipWithError("the replay did not play the filter line to the end of the history");
    } else {
        const std::string named = "line " + std::to_string(bench::lineCount(history));
        if (shown.empty() || shown.front().find(named) == std::string::npos)
            state.SkipWithError(("the long line was not refused at its line: " +
                                 (shown.empty() ? std::string("no message") : shown.front()))
                                    .c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ReplayLongLine)
    ->ArgNames({"bytes", "line"})
    ->Args({100000, FilterPlayed})
    ->Args({1000000, FilterPlayed})
    ->Args({300000, FitRefused})
    ->Args({1000000, FitRefused})
    ->Args({100000, FilterRefused})
    ->Args({1000000, FilterRefused})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
