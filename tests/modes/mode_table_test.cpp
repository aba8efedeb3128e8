// Every mode after every other in one program run. For each ordered pair: the first mode played, then the
// second; the second's files, messages, windows and history compared with those of a fresh program started
// on the context files the first left (and given what the README says a mode leaves for the next), playing
// the second alone; then the session's history replayed in a fresh program, its result files and messages
// compared with the live ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/demo.h"
#include "app/form1.h"
#include "input_classic/fenterdata.h"
#include "modes/session.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

using namespace sessions;

// Files a program writes as it goes that are no result of a mode: its logs and the history (compared on its
// own), and the files the table gives the replays.
bool logOrHistory(const std::string& file) {
    return isLog(file) || (file.starts_with("tmp/st") && file.ends_with(".txt")) ||
           file == "tmp/user_history.txt" || file == "tmp/session.txt";
}

// What a replay gives back: the groups, tables and reports of tmp and the fit report. A capture is left out:
// it is a picture of the window, whose banner names the history replayed.
bool resultFile(const std::string& file) {
    return !logOrHistory(file) && !file.ends_with(".jpg") &&
           ((file.starts_with("tmp/") && !file.ends_with(".sto")) || file == "final_matrix.txt");
}

// The prompts of steps the user takes to begin a mode where another left its files: the data files the input
// form shows removed, the files of the batch before replaced.
bool userPrompt(const std::string& message) {
    return message == "Click on the file name to be deleted" ||
           message.find("output files already exist, among them:") != std::string::npos;
}

// A demonstration's explanation, as its file gives it.
bool demonstrationText(const std::string& message) {
    static const std::set<std::string> texts = [] {
        std::set<std::string> all;
        for (int d = 1; d <= 8; ++d)
            for (int k = 1; k <= 3; ++k)
                if (auto t =
                        demoExplanation("datv/demo" + std::to_string(d) + "_" + std::to_string(k) + ".txt"))
                    all.insert(*t);
        return all;
    }();
    return texts.contains(message);
}

// What one mode leaves in the program that the README says the next goes on from.
struct Left {
    float CadAv = 0, CadMon = 0, calThresh = 0, tsmooth = 0, binning = 0, Fw = 0;
    int16_t ismooth = 0, inormMonit = 0, negMsgShown = 0;
    std::string IntType, LCWavDist, LCCalMeth;
    // The series of holes.
    Array1<int16_t> holeTab, holeNpt;
    int16_t isha = 0;
    Array2<float> holeParam, obliqueTab;
    Array2<int16_t> holeScanBox;
};

Left leftInProgram() {
    return {g.CadAv,   g.CadMon,     g.calThresh,   g.tsmooth,   g.binning,    g.Fw,
            g.ismooth, g.inormMonit, g.negMsgShown, g.IntType,   g.LCWavDist,  g.LCCalMeth,
            g.holeTab, g.holeNpt,    g.isha,        g.holeParam, g.obliqueTab, g.holeScanBox};
}

// A carry-over: what the README names, after which modes, and how the fresh program is given it once its
// classic input opens, as the live one shows it there.
struct CarryOver {
    const char* what;
    std::vector<Mode> after;
    std::function<void(const Left&)> give; // once the classic input opens
    // The context files of the fresh program, for a setting a fresh program takes from them, for the mode it
    // plays.
    std::function<void(const Left&, Mode, std::map<std::string, std::string>&)> context = {};
    std::function<void(const Left&, Mode)> atStart = {}; // once the program has started
};

// The settings of the corrections in force shown in the input form, as its load shows them.
void showSettings() {
    FEnterData& f = forms::form<FEnterData>();
    f.showSettingsInForce();
    f.Csmooth.Caption(g.ismooth == 1 ? "smooth data below : " : "no smoothing");
    if (g.ismooth == 1) f.Tsmooth.Text(plainText(g.tsmooth));
    f.Tsmooth.Visible(g.ismooth == 1);
    f.FW.Text(plainText(g.Fw));
    forms::form<Form3>().CIntType.Text(g.IntType);
}

const std::vector<CarryOver>& carryOvers() {
    static const std::vector<CarryOver> list = {
        {"the batch's cadmium constants: the classic input's cadmium boxes show the constants in force, and a "
         "batch leaves its own there",
         {Mode::batch, Mode::batchAgain},
         [](const Left& l) {
             g.CadAv = l.CadAv;
             g.CadMon = l.CadMon;
             showSettings();
         }},
        {"a replay's settings stay: the next input goes on from the settings of the corrections it replayed "
         "(calibration threshold, smoothing, normalisation, binning, water factor, cadmium) and its map's "
         "intensity type",
         {Mode::replay, Mode::demo},
         [](const Left& l) {
             g.CadAv = l.CadAv;
             g.CadMon = l.CadMon;
             g.calThresh = l.calThresh;
             g.ismooth = l.ismooth;
             g.tsmooth = l.tsmooth;
             g.inormMonit = l.inormMonit;
             g.binning = l.binning;
             g.Fw = l.Fw;
             g.IntType = l.IntType;
             g.LCWavDist = l.LCWavDist;
             g.LCCalMeth = l.LCCalMeth;
             showSettings();
         },
         // The workspace window stays loaded with the intensity type the replay showed; a fresh one takes its
         // type from the file. A batch begins a treatment of its own, in a workspace loaded afresh.
         [](const Left& l, Mode last, std::map<std::string, std::string>& context) {
             if (!usesBatchWindow(last)) context["datv/MapIntensityType.txt"] = " " + l.IntType + " \r\n";
         },
         // The batch window shows the smoothing threshold in force.
         [](const Left& l, Mode last) {
             if (!usesBatchWindow(last)) return;
             g.ismooth = l.ismooth;
             g.tsmooth = l.tsmooth;
         }},
        {"the series of holes stays for the next input until \"Restore removed pixels\": a hole made on it "
         "takes "
         "the next slot and applies the series' holes again",
         {Mode::hole},
         {},
         {},
         [](const Left& l, Mode) {
             g.holeTab = l.holeTab;
             g.holeNpt = l.holeNpt;
             g.isha = l.isha;
             g.holeParam = l.holeParam;
             g.obliqueTab = l.obliqueTab;
             g.holeScanBox = l.holeScanBox;
         }},
        {"the graph says \"Intensity is negative for all pixels\" once in a run of the program",
         {kModes, kModes + std::size(kModes)},
         {},
         {},
         [](const Left& l, Mode) { g.negMsgShown = l.negMsgShown; }},
    };
    return list;
}

// A filter's definition line with a blank after each box: a box the filter window cleared shows "0 " and
// is written with a second blank, as the window keeps its boxes' texts while it stays loaded; the filter is
// the same. Its blanks are taken as one.
std::string sameFilters(std::string text) {
    static const char* const types[] = {"rectangle_H ",  "rectangle_V ",       "sector_Radius ",
                                        "sector_Angle ", "2_rectangles ",      "3_rectangles ",
                                        "m_rectangles ", "oblique_rectangle ", "spikes "};
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        for (const char* t : types)
            if (line.starts_with(t)) {
                for (size_t at = line.find("  "); at != std::string::npos; at = line.find("  ", at))
                    line.erase(at, 1);
                const size_t lineEnd = line.find_last_not_of("\r\n") + 1;
                if (lineEnd > 0 && line[lineEnd - 1] == ' ') line.erase(lineEnd - 1, 1);
                break;
            }
        out += line;
        start = end;
    }
    return out;
}

// A box's text as a number when it is one ("0" and "0." show the same value), else as it stands. The
// workspace's fit button reads "fit" once a fit ran in the program run, where it reads "Fit" before the
// first.
std::string shownValue(const std::string& entry) {
    if (entry == "Cfit=fit") return "Cfit=Fit";
    const size_t eq = entry.find('=');
    if (eq == std::string::npos || eq + 1 == entry.size()) return entry;
    std::string text = entry.substr(eq + 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == nullptr || *end != '\0' || text.find_first_not_of("0123456789.+-Ee") != std::string::npos)
        return entry;
    char number[40];
    std::snprintf(number, sizeof number, "%.9g", v);
    return entry.substr(0, eq + 1) + number;
}

using Pair = std::pair<Mode, Mode>;

std::vector<Pair> allPairs() {
    std::vector<Pair> pairs;
    for (Mode a : kModes)
        for (Mode b : kModes) pairs.emplace_back(a, b);
    return pairs;
}


class ModeTable : public WindowsTest, public testing::WithParamInterface<Pair> {
protected:
    std::vector<std::string> differencesOf(const std::vector<Mode>& modes);
    void expectAsFresh(const std::vector<Mode>& modes);
    // A program started on a directory of its own, whose datv holds `context` over the shipped files.
    Session startProgram(const std::map<std::string, std::string>& context = {}) {
        const std::string& replayed = userHistory();
        WindowsTest::SetUp();
        for (const auto& [file, bytes] : context) write(file, bytes);
        forms::form<Form1>();
        g.iHelpBeg = 0;
        forms::clearMessages();
        return Session(dir, replayed);
    }
    // The walk-through's history, its group stored as "replayed", made once by a program of its own.
    const std::string& userHistory() {
        static std::string history;
        if (history.empty()) {
            WindowsTest::SetUp();
            forms::form<Form1>();
            g.iHelpBeg = 0;
            Session s(dir, "");
            s.walkThrough("replayed");
            history = s.history();
        }
        return history;
    }
    // The files of the program directory as shipped.
    static const Files& initial() {
        static const Files files = filesOf(VRAQ_DATA_DIR);
        return files;
    }
    static std::map<std::string, std::string> contextOf(const Files& files) {
        std::map<std::string, std::string> context;
        for (const auto& [name, bytes] : files.bytes)
            if (name.starts_with("datv/") && !logOrHistory(name)) context[name] = bytes;
        return context;
    }
    // The differences between what the second mode left live and in the fresh program.
    static std::vector<std::string> differences(const Played& live, const std::string& liveDir,
                                                const Played& fresh, const std::string& freshHistory,
                                                const std::string& freshDir) {
        std::vector<std::string> out;
        std::set<std::string> files(live.touched.begin(), live.touched.end());
        files.insert(fresh.touched.begin(), fresh.touched.end());
        for (const std::string& f : files) {
            if (logOrHistory(f)) continue;
            const auto l = live.after.bytes.find(f), r = fresh.after.bytes.find(f);
            const std::string a =
                l == live.after.bytes.end() ? "<missing>" : sameFilters(withoutDir(l->second, liveDir));
            const std::string b =
                r == fresh.after.bytes.end() ? "<missing>" : sameFilters(withoutDir(r->second, freshDir));
            if (a != b) out.push_back("file " + f + firstDifference(a, b, 3));
        }
        std::vector<std::string> lm, fm;
        for (const std::string& m : live.messages)
            if (!userPrompt(m)) lm.push_back(withoutDir(m, liveDir));
        for (const std::string& m : fresh.messages)
            if (!userPrompt(m)) fm.push_back(withoutDir(m, freshDir));
        if (lm != fm) {
            std::string text = "messages:";
            for (const std::string& m : lm) text += "\n    live:  " + m;
            for (const std::string& m : fm) text += "\n    fresh: " + m;
            out.push_back(text);
        }
        for (const auto& [form, shows] : fresh.windows) {
            const auto l = live.windows.find(form);
            if (l == live.windows.end()) {
                out.push_back("window " + form + " not on show");
                continue;
            }
            std::vector<std::string> a, b;
            for (const std::string& s : l->second) a.push_back(shownValue(withoutDir(s, liveDir)));
            for (const std::string& s : shows) b.push_back(shownValue(withoutDir(s, freshDir)));
            if (a == b) continue;
            std::string text = "window " + form + ":";
            std::set<std::string> sa(a.begin(), a.end()), sb(b.begin(), b.end());
            for (const std::string& s : a)
                if (!sb.contains(s)) text += "\n    live:  " + s;
            for (const std::string& s : b)
                if (!sa.contains(s)) text += "\n    fresh: " + s;
            out.push_back(text);
        }
        // The fresh program's history from its start: the start-up writes the first data input's keyword.
        const std::string lh = sameFilters(withoutDir(live.history, liveDir)),
                          fh = sameFilters(withoutDir(freshHistory, freshDir));
        if (lh != fh) out.push_back("history" + firstDifference(lh, fh, 3));
        return out;
    }
};

// Plays `modes` one after another in one program run and says how the last differs from a fresh program's
// playing it alone, and how the session's replay in a fresh program differs from the session.
std::vector<std::string> ModeTable::differencesOf(const std::vector<Mode>& modes) {
    const Mode last = modes.back();
    Session live = startProgram();
    const std::string liveDir = dir;
    // Once "classic" was clicked the start panel no longer opens the batch input: the user opened it first.
    bool classicBefore = false;
    for (size_t i = 0; i + 1 < modes.size(); ++i) classicBefore = classicBefore || clicksClassic(modes[i]);
    if (classicBefore && std::any_of(modes.begin() + 1, modes.end(), usesBatchWindow)) live.openBatchWindow();
    std::vector<Played> played;
    Left left;
    for (size_t i = 0; i < modes.size(); ++i) {
        if (i + 1 == modes.size()) left = leftInProgram();
        played.push_back(live.play(modes[i]));
    }
    const Played& before = played.size() > 1 ? played[played.size() - 2] : played.back();
    const std::string session = live.history();

    // The fresh program, on the context files the modes before left and given what they leave for the next.
    std::map<std::string, std::string> context = contextOf(before.after);
    std::vector<const CarryOver*> given;
    for (const CarryOver& c : carryOvers())
        for (size_t i = 0; i + 1 < modes.size(); ++i)
            if (std::find(c.after.begin(), c.after.end(), modes[i]) != c.after.end()) {
                given.push_back(&c);
                break;
            }
    for (const CarryOver* c : given)
        if (c->context) c->context(left, last, context);
    Session fresh = startProgram(context);
    for (const CarryOver* c : given)
        if (c->atStart) c->atStart(left, last);
    fresh.onInputOpen = [&left, &given] {
        for (const CarryOver* c : given)
            if (c->give) c->give(left);
    };
    const std::string freshDir = dir;
    const Played alone = fresh.play(last);
    std::vector<std::string> found = differences(played.back(), liveDir, alone, fresh.history(), freshDir);

    // The session replayed in a fresh program plays what the session recorded: the batch's and the viewer's
    // parts are left out, a demonstration's explanations are its file's, and a replayed fit says its end in
    // the panel and final_matrix.txt, not in a message.
    startProgram();
    write("tmp/session.txt", session);
    forms::clearMessages();
    Session replay(dir, "");
    replay.replayFile("tmp/session.txt");
    std::vector<std::string> said;
    for (const std::string& m : forms::shownMessages())
        if (m.find(" leaves out lines ") == std::string::npos) said.push_back(withoutDir(m, dir));
    std::vector<std::string> liveSaid;
    std::map<std::string, std::string> expected;
    for (size_t i = 0; i < modes.size(); ++i) {
        if (usesBatchWindow(modes[i])) continue;
        const Played& p = played[i];
        for (const std::string& text : p.messages)
            if (!userPrompt(text) && !demonstrationText(text) &&
                std::find(p.fitEnds.begin(), p.fitEnds.end(), text) == p.fitEnds.end())
                liveSaid.push_back(withoutDir(text, liveDir));
        for (const std::string& f : p.touched) {
            if (!resultFile(f)) continue;
            const auto at = p.after.bytes.find(f);
            expected[f] =
                at == p.after.bytes.end() ? "<missing>" : sameFilters(withoutDir(at->second, liveDir));
        }
    }
    if (said != liveSaid) {
        std::string text = "replay's messages:";
        for (const std::string& m : liveSaid) text += "\n    live:   " + m;
        for (const std::string& m : said) text += "\n    replay: " + m;
        found.push_back(text);
    }
    const Files replayed = filesOf(dir);
    std::set<std::string> results;
    for (const auto& [f, bytes] : expected) results.insert(f);
    for (const auto& [f, bytes] : replayed.bytes)
        if (resultFile(f) && !initial().bytes.contains(f)) results.insert(f);
    for (const std::string& f : results) {
        const auto l = expected.find(f);
        const auto r = replayed.bytes.find(f);
        const std::string x = l == expected.end() ? "<missing>" : l->second;
        const std::string y =
            r == replayed.bytes.end() ? "<missing>" : sameFilters(withoutDir(r->second, dir));
        if (x != y) found.push_back("replay: file " + f + firstDifference(x, y, 3));
    }
    return found;
}

std::string namesOf(const std::vector<Mode>& modes) {
    std::string text;
    for (Mode m : modes) text += (text.empty() ? "" : ", ") + std::string(nameOf(m));
    return text;
}

void ModeTable::expectAsFresh(const std::vector<Mode>& modes) {
    for (const std::string& d : differencesOf(modes)) ADD_FAILURE() << namesOf(modes) << ": " << d;
}

TEST_P(ModeTable, SecondModeAsInAFreshProgram) {
    expectAsFresh({GetParam().first, GetParam().second});
}

// Longer sessions: classic work around a batch, the run viewer before a batch, a serial run three times.
TEST_F(ModeTable, LongerSessions) {
    const std::vector<Mode> sessions[] = {{Mode::classic, Mode::batch, Mode::classic},
                                          {Mode::viewer, Mode::batch, Mode::classic},
                                          {Mode::serial, Mode::serial, Mode::serial}};
    for (const std::vector<Mode>& s : sessions) {
        SCOPED_TRACE(namesOf(s));
        expectAsFresh(s);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPair, ModeTable, testing::ValuesIn(allPairs()), [](const auto& info) {
    return std::string(nameOf(info.param.first)) + "_then_" + nameOf(info.param.second);
});

} // namespace
