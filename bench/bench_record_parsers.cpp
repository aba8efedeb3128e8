// The argument lines of a history file, read by the replay: each record's reader on a line of 100 KB and
// of 1 MB that no user wrote (a hand-edited or damaged history). A reader must take time in proportion to
// its line: the "Filter" line of doubled blanks and the fit context line of many empty fields had taken
// time in proportion to its square (4.4 s at 100 KB, 221 s at 1 MB for the filter line).
// Arguments: the line's length in bytes. Counter: bytes read per second.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <string_view>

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

void run(benchmark::State& state, const std::string& line,
         const std::function<void(std::string_view)>& read) {
    for (auto _ : state) read(line);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.size()));
}

void BM_FilterDoubledBlanks(benchmark::State& state) {
    const std::string line = doubledBlanks(static_cast<size_t>(state.range(0)));
    run(state, line, [](std::string_view l) { benchmark::DoNotOptimize(history::parseFilterLine(l)); });
}
BENCHMARK(BM_FilterDoubledBlanks)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FilterBlanksAlone(benchmark::State& state) {
    const std::string line =
        trailingBlanks(" sector_Radius none 0 0. 360. 5 60", static_cast<size_t>(state.range(0)));
    run(state, line, [](std::string_view l) { benchmark::DoNotOptimize(history::parseFilterLine(l)); });
}
BENCHMARK(BM_FilterBlanksAlone)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The fit context line and the check the replay makes of it before it refuses it.
void BM_FitContextBlanks(benchmark::State& state) {
    const std::string line = trailingBlanks("RFit_0 1 0 0 0 20", static_cast<size_t>(state.range(0)));
    run(state, line, [](std::string_view l) {
        const std::vector<std::string> f = history::fitContextFields(l);
        benchmark::DoNotOptimize(history::fitContextRefusal(f));
    });
}
BENCHMARK(BM_FitContextBlanks)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FitContextDoubledBlanks(benchmark::State& state) {
    std::string line = "RFit_0 1 0 0 0 20";
    while (line.size() < static_cast<size_t>(state.range(0))) line += "  x";
    run(state, line, [](std::string_view l) {
        const std::vector<std::string> f = history::fitContextFields(l);
        benchmark::DoNotOptimize(history::fitContextRefusal(f));
    });
}
BENCHMARK(BM_FitContextDoubledBlanks)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Every other record's reader, each on the same three kinds of line.
using Reader = std::function<void(std::string_view)>;
void readThreeKinds(benchmark::State& state, const Reader& read) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    const std::string lines[] = {trailingBlanks("1", bytes), manyFields("1", bytes), doubledBlanks(bytes)};
    for (auto _ : state)
        for (const std::string& l : lines) read(l);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 3 * static_cast<int64_t>(bytes));
}

const struct {
    const char* name;
    Reader read;
} kOtherReaders[] = {
    {"Context", [](std::string_view l) { benchmark::DoNotOptimize(history::parseContextLine(l)); }},
    {"Configuration",
     [](std::string_view l) { benchmark::DoNotOptimize(history::parseConfigurationLine(l)); }},
    {"QExtension", [](std::string_view l) { benchmark::DoNotOptimize(history::parseQExtensionLine(l)); }},
    {"Hole", [](std::string_view l) { benchmark::DoNotOptimize(history::parseHoleLine(l)); }},
    {"MapParameters",
     [](std::string_view l) { benchmark::DoNotOptimize(history::parseMapParametersLine(l)); }},
    {"GraphParameters",
     [](std::string_view l) { benchmark::DoNotOptimize(history::parseGraphParametersLine(l)); }},
    {"Model", [](std::string_view l) { benchmark::DoNotOptimize(history::modelLineRefusal(l)); }},
    {"MultipleDataFiles",
     [](std::string_view l) { benchmark::DoNotOptimize(history::multipleDataFilesRefusal(l, 3)); }},
    {"Demo", [](std::string_view l) { benchmark::DoNotOptimize(history::parseDemoLine(l)); }},
    {"FitStopMark", [](std::string_view l) { benchmark::DoNotOptimize(history::parseFitStopMark(l)); }},
    {"Dimension",
     [](std::string_view l) { benchmark::DoNotOptimize(history::parseDimensionLine(l, "RFit_0")); }},
    {"Path", [](std::string_view l) { benchmark::DoNotOptimize(history::parsePathLine(l, "/tmp/")); }},
};

const bool kRegistered = [] {
    for (const auto& r : kOtherReaders)
        benchmark::RegisterBenchmark((std::string("BM_Record") + r.name).c_str(),
                                     [&r](benchmark::State& state) { readThreeKinds(state, r.read); })
            ->Arg(100000)
            ->Arg(1000000)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

// The fit block: a long parameter line, a long function line and a long "dimension" line, each read
// from the replay reader as the replay reads a "FIT" block.
void BM_FitBlockLines(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    const std::string context = "RFit_0 1 0 0 0 20 0 0 0 0 keyboard centered none 0 straight";
    const std::string blocks[] = {context + "\r\ndimension 1\r\nbackground 1\r\n" +
                                      trailingBlanks("1 0.1 10 fitted 1 1 0", bytes) +
                                      "\r\nfunctions 0\r\nFitTest\r\n",
                                  context + "\r\ndimension 1\r\nbackground 0\r\nfunctions 1\r\n" +
                                      manyFields("sphere 1 1 1 0 none", bytes) + "\r\nFitTest\r\n",
                                  context + "\r\n" + doubledBlanks(bytes) + "\r\n"};
    for (auto _ : state) {
        for (const std::string& b : blocks) {
            textio::TextReader text(b);
            int32_t count = 0;
            history::ReplayReader in(text, count);
            benchmark::DoNotOptimize(history::readFitBlock(in, false));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 3 * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FitBlockLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The replay as the user ran it: the sample's data input, then a "Filter" record whose line of range(0)
// bytes has doubled blanks (a ring, then empty boxes), or a "FIT" record whose context line of range(0)
// bytes is refused (range(1) = 1). Each iteration replays the history from the start panel's button.
void BM_ReplayLongLine(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    const bool fit = state.range(1) == 1;
    bench::StartedProgram p("vraq_bench_long_lines");
    bench::readSampleFiles(p.dir);
    std::string history = bench::historyText();
    if (history.rfind("EnterData", 0) != 0) {
        state.SkipWithError("the data input was not recorded");
        return;
    }
    std::string line = fit ? "RFit_0 1 0 0 0 20" : "sector_Radius  none  0  0  360  5  60";
    while (line.size() < bytes) line += fit ? "  x" : "  0";
    history += (fit ? "FIT\r\n" : "Filter\r\n") + line + "\r\n";
    const std::string replayed = p.dir + "tmp/long_line.txt";
    if (!bench::writeFile(replayed, history)) {
        state.SkipWithError("the history could not be written");
        return;
    }
    g.idebug = 0; // the replay's own time, without the debug log
    for (auto _ : state) bench::replayFromStartPanel(replayed);
    // The ring selects its cells; the fit context line is refused with a message.
    if (!fit && (!forms::shownMessages().empty() || g.icomax == 0))
        state.SkipWithError("the filter line was not played");
    if (fit && forms::shownMessages().empty()) state.SkipWithError("the fit context line was not refused");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ReplayLongLine)
    ->ArgNames({"bytes", "fit"})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({300000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
