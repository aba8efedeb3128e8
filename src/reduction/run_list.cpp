/*
 * Turns a typed line of run numbers into the runs the program holds. The text passes through
 * wordsOf, which evens out its blanks, and runListOf then takes it word by word, with bound
 * checking both ends of a range. Runs and refusals travel together in a RunList, so one bad item
 * does not cost the others. Only VQolSyntaxAnalysis stores the result in the program state,
 * rewrites the caller's text and reports the refusals.
 */
#include "reduction/run_list.h"

#include "app/logs.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

// A range bound: an optional sign and digits, within the 16-bit range.
std::optional<int32_t> bound(const std::string& text) {
    const size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A sign with no digit is refused too, so stol below has at least one digit to read.
    if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    const std::string_view number(text.data() + digits, text.size() - digits);
    const size_t first = number.find_first_not_of('0');
    // Leading zeros do not count: "0000015" passes as 15, while "123456" stops here, before a
    // longer number could make stol throw.
    if (first != std::string_view::npos && number.size() - first > 5) return std::nullopt;
    const long v = std::stol(text);
    if (v < INT16_MIN || v > INT16_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

// The words of the text: trailing blanks cut (unless there is nothing else), each run of blanks before
// a character down to its last blank, a blank in front dropped, every "z" dropped, then split at blanks.
std::vector<std::string> wordsOf(const std::string& typed) {
    const size_t last = typed.find_last_not_of(' ');
    const std::string t = last == std::string::npos ? typed : typed.substr(0, last + 1);
    const size_t n = t.size();
    auto blank = [&](size_t i) { return i > n || t[i - 1] == ' '; }; // cells 1..n, blanks after them
    std::vector<bool> dropped(n + 2, false);
    size_t e = 0;
    for (size_t i = 1; i <= n; ++i) {
        // e counts the blanks that have another blank after them, so at the next character the run
        // is e + 1 long and all but its last are dropped: in "15  17" cell 3 goes and cell 4
        // stays.
        if (blank(i) && blank(i + 1)) {
            ++e;
        } else if (!blank(i) && e > 0) {
            for (size_t j = i - e - 1; j <= i - 2; ++j) dropped[j] = true;
            e = 0;
        }
    }
    if (n > 0 && blank(1)) dropped[1] = true;
    std::string joined;
    for (size_t i = 1; i <= n; ++i)
        if (!dropped[i] && t[i - 1] != 'z') joined += t[i - 1];
    return textio::splitFields(joined);
}

} // namespace

RunList runListOf(const std::string& text) {
    RunList list;
    const std::vector<std::string> words = wordsOf(text);
    if (words.size() > static_cast<size_t>(kMaxItems))
        list.notTaken.push_back(words[kMaxItems] + " and what follows: a list takes " +
                                std::to_string(kMaxItems) + " items");
    bool full = false;
    // False tells the range loop to stop. Later items still come here, and the flag keeps the
    // cut-off to one message.
    auto add = [&](const std::string& run, const std::string& item) {
        if (static_cast<int>(list.runs.size()) < kMaxRuns) {
            list.runs.push_back(run);
            return true;
        }
        if (!full)
            list.notTaken.push_back(item + ": a list holds " + std::to_string(kMaxRuns) +
                                    " runs, the runs from " + run + " on are not taken");
        full = true;
        return false;
    };
    for (size_t k = 0; k < words.size() && k < static_cast<size_t>(kMaxItems); ++k) {
        const std::string& item = words[k];
        // Splitting at the last "-" lets the lower bound be negative: "-5-3" runs from -5 to 3,
        // while "-5" is a single run.
        const size_t p = item.rfind('-');
        if (p == std::string::npos || p == 0) {
            add(item, item);
            continue;
        }
        const auto a = bound(item.substr(0, p)), b = bound(item.substr(p + 1));
        if (!a || !b) {
            list.notTaken.push_back(item + ": a range joins two whole numbers from -32768 to 32767");
        } else if (*a > *b) {
            list.notTaken.push_back(item + ": the range runs downwards");
        } else {
            // The 32-bit counter can step past 32767 and so end the loop; a full list ends it
            // sooner.
            for (int32_t run = *a; run <= *b && add(plainText(run), item); ++run) {
            }
        }
    }
    std::string normalised;
    for (const std::string& run : list.runs) {
        if (run.empty()) return list;
        normalised += "  " + run;
    }
    list.normalised = normalised;
    return list;
}

int16_t VQolSyntaxAnalysis(std::string& text) {
    if (text.empty()) {
        forms::MsgBox("No input");
        return 0;
    }
    const RunList list = runListOf(text);
    // Cleared first, so that slots past the new count keep no run of a longer earlier list.
    g.runList.fill(std::string());
    for (size_t i = 0; i < list.runs.size(); ++i) g.runList(static_cast<long>(i) + 1) = list.runs[i];
    g.nta = static_cast<int16_t>(list.runs.size());
    // When every item was refused, the normalised text is present but empty, and the typed text is
    // emptied with it.
    if (list.normalised) text = *list.normalised;
    if (!list.notTaken.empty()) {
        std::string message = "These items of the run list are not taken:";
        for (const std::string& why : list.notTaken) message += "\n\r" + why;
        g.istat = writeLog("In VQolSyntaxAnalysis  " + message);
        forms::MsgBox(message);
    }
    return 0;
}
