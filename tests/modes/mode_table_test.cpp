// Every mode after every other in one program run. For each ordered pair: the first mode played, then the
// second; the second's files, messages, windows and history compared with those of a fresh program started
// on the context files the first left, playing the second alone; then the session's history replayed in a
// fresh program, its result files compared with the live ones.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/form1.h"
#include "modes/session.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

using namespace sessions;

// Files a program writes as it goes that are no result of a mode: its logs and the history (compared on its
// own), and the file the table gives the replay.
bool logOrHistory(const std::string& file) {
    return isLog(file) || (file.starts_with("tmp/st") && file.ends_with(".txt")) || file == "tmp/user_history.txt" ||
           file == "tmp/session.txt";
}

// What a replay can give back: the groups, tables and reports of tmp, and the fit report.
bool resultFile(const std::string& file) {
    return !logOrHistory(file) && ((file.starts_with("tmp/") && !file.ends_with(".sto")) ||
                                   file == "final_matrix.txt");
}

// The prompts of steps the user takes to begin a mode where another left its files: the data files the input
// form shows removed, the files of the batch before replaced.
bool userPrompt(const std::string& message) {
    return message == "Click on the file name to be deleted" ||
           message.find("output files already exist, among them:") != std::string::npos;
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
    static std::map<std::string, std::string> contextOf(const Files& files) {
        std::map<std::string, std::string> context;
        for (const auto& [name, bytes] : files.bytes)
            if (name.starts_with("datv/") && !logOrHistory(name)) context[name] = bytes;
        return context;
    }
    // The differences between what the second mode left live and in the fresh program.
    static std::vector<std::string> differences(const Played& live, const std::string& liveDir, const Played& fresh,
                                                const std::string& freshHistory, const std::string& freshDir) {
        std::vector<std::string> out;
        std::set<std::string> files(live.touched.begin(), live.touched.end());
        files.insert(fresh.touched.begin(), fresh.touched.end());
        for (const std::string& f : files) {
            if (logOrHistory(f)) continue;
            const auto l = live.after.bytes.find(f), r = fresh.after.bytes.find(f);
            const std::string a = l == live.after.bytes.end() ? "<missing>" : withoutDir(l->second, liveDir);
            const std::string b = r == fresh.after.bytes.end() ? "<missing>" : withoutDir(r->second, freshDir);
            if (a != b) out.push_back("file " + f + firstDifference(a, b));
        }
        std::vector<std::string> lm, fm;
        for (const std::string& m : live.messages)
            if (!userPrompt(m)) lm.push_back(withoutDir(m, liveDir));
        for (const std::string& m : fresh.messages)
            if (!userPrompt(m)) fm.push_back(withoutDir(m, freshDir));
        if (lm != fm) {
            std::string text = "messages:";
            for (const std::string& m : lm) text += "\n  live: " + m;
            for (const std::string& m : fm) text += "\n  fresh: " + m;
            out.push_back(text);
        }
        for (const auto& [form, shows] : fresh.windows) {
            const auto l = live.windows.find(form);
            if (l == live.windows.end()) {
                out.push_back("window " + form + " not on show");
                continue;
            }
            std::vector<std::string> a, b;
            for (const std::string& s : l->second) a.push_back(withoutDir(s, liveDir));
            for (const std::string& s : shows) b.push_back(withoutDir(s, freshDir));
            if (a == b) continue;
            std::string text = "window " + form + ":";
            std::set<std::string> sa(a.begin(), a.end()), sb(b.begin(), b.end());
            int n = 0;
            for (const std::string& s : a)
                if (!sb.contains(s) && n++ < 6) text += "\n  live: " + s;
            n = 0;
            for (const std::string& s : b)
                if (!sa.contains(s) && n++ < 6) text += "\n  fresh: " + s;
            out.push_back(text);
        }
        // The fresh program's history from its start: the start-up writes the first data input's keyword.
        const std::string lh = withoutDir(live.history, liveDir), fh = withoutDir(freshHistory, freshDir);
        if (lh != fh) out.push_back("history" + firstDifference(lh, fh));
        return out;
    }
};

TEST_P(ModeTable, SecondModeAsInAFreshProgram) {
    const auto [a, b] = GetParam();
    Session live = startProgram();
    const auto t0 = std::chrono::steady_clock::now();
    const std::string liveDir = dir;
    if (usesBatchWindow(b) && clicksClassic(a)) live.openBatchWindow();
    const Played first = live.play(a);
    const Played second = live.play(b);
    const std::string session = live.history();

    Session fresh = startProgram(contextOf(first.after));
    const std::string freshDir = dir;
    const Played alone = fresh.play(b);
    std::vector<std::string> found = differences(second, liveDir, alone, fresh.history(), freshDir);

    startProgram();
    write("tmp/session.txt", session);
    forms::clearMessages();
    Session replay(dir, "");
    replay.replayFile("tmp/session.txt");
    const std::vector<std::string> said = forms::shownMessages();
    const Files replayed = filesOf(dir);
    for (const std::string& m : said) found.push_back("replay said: " + withoutDir(m, dir));
    std::set<std::string> results;
    for (const auto& [f, bytes] : second.after.bytes)
        if (resultFile(f)) results.insert(f);
    for (const auto& [f, bytes] : replayed.bytes)
        if (resultFile(f)) results.insert(f);
    for (const std::string& f : results) {
        const auto l = second.after.bytes.find(f), r = replayed.bytes.find(f);
        const std::string x = l == second.after.bytes.end() ? "<missing>" : withoutDir(l->second, liveDir);
        const std::string y = r == replayed.bytes.end() ? "<missing>" : withoutDir(r->second, dir);
        if (x != y) found.push_back("replay: file " + f + firstDifference(x, y));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("PAIR %s -> %s: %zu differences, %.2f s\n", nameOf(a), nameOf(b), found.size(), seconds);
    for (const std::string& d : found) std::printf("  %s\n", d.c_str());
}

INSTANTIATE_TEST_SUITE_P(EveryPair, ModeTable, testing::ValuesIn(allPairs()), [](const auto& info) {
    return std::string(nameOf(info.param.first)) + "_then_" + nameOf(info.param.second);
});

} // namespace
