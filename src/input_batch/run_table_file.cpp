// The run-table file ".sto": the whole batch input as text.

#include "input_batch/run_table_file.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/utilities.h"
#include "app/value_ranges.h"
#include "formats/read_entry.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/run_table.h"
#include "input_classic/file_choice.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

// runTableText writes this many names for a role, while the reader fills kListEntries of them; the
// list entry beyond these is therefore emptied when a written file is read back.
constexpr int kRoleEntries = 15; // role list entries in use
constexpr int kListEntries = 16; // role list entries that exist
constexpr int kEmptyBeamBoxes = 10;
// A file of 1000 ranks with long names is far below this.
constexpr std::size_t kMaxFileBytes = 16u << 20;

// The number of a text the reader has taken as a `kind`.
float checkedValue(ContextValue kind, const std::string& text, ValueEntry entry = ValueEntry::Any) {
    // The fallback 0 is not reached for a text parseRunTable accepted, provided the entry passed
    // here is the one the parser used. With a different entry, an accepted text could quietly turn
    // into 0.
    return static_cast<float>(checkContextValue(kind, text, entry).value.value_or(0));
}

// The first value of the file its reader would refuse, with the name of its box or rank; nothing when
// each one reads back.
std::optional<std::string> refusedValue(const RunTableFile& file) {
    // Gives nothing when the text is accepted, else the name of the value and the reason joined by
    // a colon. The callers below stop at the first refusal, so the user sees one message at a
    // time.
    auto refusal = [](ContextValue kind, const std::string& text, const std::string& what,
                      ValueEntry entry = ValueEntry::Any) {
        const TypedNumber n = checkContextValue(kind, text, entry);
        return n.value ? std::nullopt : std::optional<std::string>(what + ": " + n.refusal);
    };
    // Cadmium is not in this list because its block in the file holds names alone, with no
    // transmission or thickness to check.
    const std::pair<const std::optional<RunTableRole>*, const char*> roles[] = {
        {&file.water, "the water"},
        {&file.waterBackground, "the water background"},
        {&file.sampleBackground, "the sample background"}};
    for (const auto& [role, what] : roles) {
        if (!*role) continue;
        if (auto why = refusal(ContextValue::Transmission, (*role)->transmission,
                               "The transmission of " + std::string(what)))
            return why;
        // A thickness that is not set is checked as an empty text, since that is what runTableText
        // would write after "Thickness=".
        if (auto why = refusal(ContextValue::Thickness, (*role)->thickness.value_or(""),
                               "The thickness of " + std::string(what)))
            return why;
    }
    for (std::size_t k = 0; k < file.ranks.size(); ++k) {
        // Ranks count from 1 and the vector from 0: element 0 is reported as "rank 1".
        const std::string rank = "rank " + std::to_string(k + 1);
        const RunTableRank& r = file.ranks[k];
        if (auto why = refusal(ContextValue::Transmission, r.transmission, "The transmission of " + rank,
                               kRankTransmission))
            return why;
        if (auto why = refusal(ContextValue::Thickness, r.thickness.value_or(""), "The thickness of " + rank))
            return why;
    }
    return std::nullopt;
}

std::string nameList(const auto& names) {
    std::string line;
    // A blank follows each name, the last one included: "a" and "b" give "a b ". An empty name
    // adds just its blank.
    for (const std::string& n : names) line += n + " ";
    return line;
}

std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    // A text that is empty or all blanks must leave here: substr from npos would throw. Blanks
    // alone are trimmed, so a tab at either end stays.
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool startsWith(const std::string& s, const std::string& head) {
    // A text shorter than the head is compared with what it has and comes out unequal, so no
    // length test is needed first.
    return s.compare(0, head.size(), head) == 0;
}

// The names of a list line, `count` of them (missing ones empty).
std::vector<std::string> namesOf(const std::string& line, std::size_t count) {
    std::vector<std::string> words = textio::splitFields(line);
    // The resize works both ways: missing words become empty strings and words beyond count are
    // dropped. Callers can therefore index up to count - 1 without a test of their own.
    words.resize(count);
    return words;
}

} // namespace

// The keywords and the order of lines here are matched by parseRunTable, which compares keywords
// exactly and takes the lines of a block by position. A change on one side has to be made on the
// other as well.
std::string runTableText(const RunTableFile& file) {
    std::string text;
    auto line = [&text](const std::string& l) { text += l + "\r\n"; };
    auto role = [&](const char* type, const std::optional<RunTableRole>& r) {
        line(" ");
        line("$DATASET");
        line(type);
        const RunTableRole none;
        const RunTableRole& role = r ? *r : none;
        std::vector<std::string> names = role.names;
        names.resize(kRoleEntries);
        // This keyword is spelled with a small "t", unlike the "DataType" of the other blocks, and
        // the parser looks for exactly this spelling. The block ends after its names, which is why
        // the parser reads it without a transmission.
        if (std::string(type) == "Datatype=Cadmium") {
            line(nameList(names));
            return;
        }
        std::vector<std::string> transFiles = role.transFiles;
        transFiles.resize(5);
        // The parser finds transmission, names and transmission files at fixed places after the
        // keyword, and then looks for a thickness line. These four lines must keep their order.
        line("Transmission=" + role.transmission);
        line(nameList(names));
        line(nameList(transFiles));
        line("Thickness=" + role.thickness.value_or(""));
    };
    // The count stands first because the parser takes an item without a keyword for the rank count
    // when it is the first item of the file, and passes it over anywhere later.
    line(linePrinterText(file.lastRank));
    line("Path");
    line(file.path.value_or(""));
    line(file.prefix + " " + file.suffix);
    line(" ");
    line("Transmission_area");
    const std::array<std::string, 4> area = file.area.value_or(std::array<std::string, 4>{});
    line(area[0] + " " + area[1] + " " + area[2] + " " + area[3]);
    role("Datatype=Cadmium", file.cadmium);
    role("DataType=Water", file.water);
    role("DataType=WaterBackground", file.waterBackground);
    role("DataType=SampleBackground", file.sampleBackground);
    line(" ");
    line("$DATASET");
    line("DataType=EmptyBeam");
    std::vector<std::string> emptyBeam = file.emptyBeam.value_or(std::vector<std::string>{});
    emptyBeam.resize(kEmptyBeamBoxes);
    line(nameList(emptyBeam));
    for (const RunTableRank& r : file.ranks) {
        line(" ");
        line("$DATASET");
        line("DataType=Sample");
        line("Transmission=" + r.transmission);
        line(nameList(r.raw));
        line(nameList(r.trans));
        line("Thickness=" + r.thickness.value_or(""));
    }
    // The parser gives back a table when it meets this line and not before, so a file cut short
    // anywhere above it is refused as a whole.
    line("End");
    return text;
}

// Here i is the next unread line and k the number of the current item, which may span several
// lines. Each branch checks that its lines are there before it reads them and moves i past them.
// The result is nothing, with the reason in why, as soon as one block fails; no partly filled
// table is given out.
std::optional<RunTableFile> parseRunTable(const std::vector<std::string>& lines, std::string& why) {
    why.clear();
    RunTableFile file;
    std::size_t i = 0;
    int k = 0;
    // Items the reader passes over, a run of them one log line: a file of such lines would otherwise log
    // three lines for each.
    ReadTrace trace("trans_read", [](std::size_t from, std::size_t to, std::string_view item) {
        if (from == to)
            return "In trans_read loop 2 itread=" + std::to_string(from) + "   strtmp_loc=" + excerpt(item);
        return "In trans_read itread=" + std::to_string(from) + " to " + std::to_string(to) + "   " +
               std::to_string(to - from + 1) + " items passed over";
    });
    auto damaged = [&why](std::size_t at, const std::string& what) {
        why = "line " + std::to_string(at) + ": " + what;
        return std::nullopt;
    };
    // The lines of a block, `count` of them after the keyword line.
    auto take = [&](std::size_t count) { return i + count <= lines.size(); };
    // The value after `head` on line `at`, or nothing with `why` naming the line when the line is not of
    // that kind, or its value is empty or not one a `kind` may be.
    auto valueAt = [&](std::size_t at, const std::string& head, const std::string& what, ContextValue kind,
                       ValueEntry entry = ValueEntry::Any) -> std::optional<std::string> {
        if (!startsWith(trimmed(lines[at]), head)) {
            why = "line " + std::to_string(at + 1) + ": " + what + " is missing (\"" + head +
                  "\" is looked for)";
            return std::nullopt;
        }
        // Blanks around the whole line and after the head are both dropped: " Transmission= 0.85 "
        // gives "0.85".
        std::string value = trimmed(trimmed(lines[at]).substr(head.size()));
        if (value.empty()) {
            why = "line " + std::to_string(at + 1) + ": " + what + " is empty (\"" + head +
                  "\" holds no value)";
            return std::nullopt;
        }
        if (TypedNumber n = checkContextValue(kind, value, entry); !n.value) {
            // The reason quotes the value: a long one only by its start.
            if (const std::size_t v = n.refusal.rfind(value); v != std::string::npos)
                n.refusal.replace(v, value.size(), excerpt(value));
            why = "line " + std::to_string(at + 1) + ": " + what + ": " + n.refusal;
            return std::nullopt;
        }
        return value;
    };
    // The optional "Thickness=" line that follows the names of a role or a rank.
    auto thickness = [&](std::optional<std::string>& out, const std::string& what) -> bool {
        // A missing thickness line is no error: i stays where it is, and the main loop reads that
        // line as the start of the next item. The result is false only when the line is there and
        // its value is refused, and why is then already filled by valueAt.
        if (i >= lines.size() || !startsWith(trimmed(lines[i]), "Thickness=")) return true;
        const std::optional<std::string> v =
            valueAt(i, "Thickness=", "the thickness of " + what, ContextValue::Thickness);
        if (!v) return false;
        out = *v;
        ++i;
        return true;
    };
    auto role = [&](bool withTransmission, const std::string& what,
                    std::optional<RunTableRole>& out) -> bool {
        // The role is built apart and moved to out at the end, so a block that fails halfway
        // leaves the file's entry unset. False with an empty why means that lines are missing;
        // false with a why means that a value was refused.
        RunTableRole r;
        if (withTransmission) {
            if (!take(3)) return false;
            const std::optional<std::string> t =
                valueAt(i, "Transmission=", "the transmission of " + what, ContextValue::Transmission);
            if (!t) return false;
            r.transmission = *t;
            // The list is brought to exactly kListEntries words here, and trans_read relies on
            // that when it indexes the names without a size test.
            r.names = namesOf(lines[i + 1], kListEntries);
            r.transFiles = namesOf(lines[i + 2], 5);
            i += 3;
            if (!thickness(r.thickness, what)) return false;
        } else {
            if (!take(1)) return false;
            r.names = namesOf(lines[i], kListEntries);
            ++i;
        }
        out = std::move(r);
        return true;
    };
    while (i < lines.size()) {
        ++k;
        const std::string first = trimmed(lines[i++]);
        std::string item = first;
        // Called once an item has been recognised and read, when its final text is known.
        // Unrecognised items go to trace.nothing instead, which is how runs of them end up as one
        // log line.
        const auto traceItem = [&] {
            trace.line(
                [&] { return "In trans_read loop 1 itread=" + std::to_string(k) + "   " + excerpt(first); });
            if (first != "End")
                trace.line([&] {
                    return "In trans_read loop 2 itread=" + std::to_string(k) +
                           "   strtmp_loc=" + excerpt(item);
                });
        };
        // These two steps fold the start of a block into one item. For the lines " ", "$DATASET"
        // and "DataType=Sample", i moves on by three, k by one, and item ends as
        // "DataType=Sample". One blank line is skipped this way; a second one is an item of its
        // own.
        if (item.empty() && i < lines.size()) item = trimmed(lines[i++]);
        if (item == "$DATASET" && i < lines.size()) item = trimmed(lines[i++]);
        const std::size_t at = i;
        if (item == "End") {
            traceItem();
            return file;
        }
        if (item == "Path") {
            if (!take(2)) return damaged(at, "the path and the prefix and suffix are missing");
            // The path takes the whole line, so blanks inside a folder name are kept. The prefix
            // and suffix share the next line and are split into two words.
            file.path = trimmed(lines[i]);
            const std::vector<std::string> words = namesOf(lines[i + 1], 2);
            file.prefix = words[0];
            file.suffix = words[1];
            i += 2;
        } else if (item == "Transmission_area") {
            if (!take(1)) return damaged(at, "the summed area is missing");
            const std::vector<std::string> words = textio::splitFields(lines[i]);
            // The coordinates stand on the line after the keyword, hence at + 1. Words after the
            // fourth are ignored.
            if (words.size() < 4) return damaged(at + 1, "the summed area needs four coordinates");
            file.area = std::array<std::string, 4>{words[0], words[1], words[2], words[3]};
            ++i;
        } else if (item == "Datatype=Cadmium") {
            // Without a transmission or thickness to refuse, this fails in one case, when no line
            // is left, so a single message is enough.
            if (!role(false, "the cadmium", file.cadmium))
                return damaged(at, "the cadmium names are missing");
        } else if (item == "DataType=Water" || item == "DataType=WaterBackground" ||
                   item == "DataType=SampleBackground") {
            const bool water = item == "DataType=Water", background = item == "DataType=WaterBackground";
            // A reference to the file's own entry, so that role() fills the right one directly. A
            // second block of the same type replaces the first.
            std::optional<RunTableRole>& r = water        ? file.water
                                             : background ? file.waterBackground
                                                          : file.sampleBackground;
            const char* what = water        ? "the water"
                               : background ? "the water background"
                                            : "the sample background";
            if (!role(true, what, r)) {
                // A why that is already set names the exact line and value, and must not be
                // replaced by the general message below.
                if (!why.empty()) return std::nullopt;
                return damaged(at, item + ": the block is not complete or not in order");
            }
        } else if (item == "DataType=EmptyBeam") {
            if (!take(1)) return damaged(at, "the empty-beam names are missing");
            file.emptyBeam = namesOf(lines[i++], kEmptyBeamBoxes);
        } else if (item == "DataType=Sample") {
            RunTableRank r;
            // Transmission, raw names and transmission names are required; the thickness line
            // after them is optional and is not counted here.
            if (!take(3)) return damaged(at, "a rank block is not complete");
            // The block being read is not yet in file.ranks, so its number is the size plus one:
            // the first block is "rank 1".
            const std::string rank = "rank " + std::to_string(file.ranks.size() + 1);
            const std::optional<std::string> t = valueAt(i, "Transmission=", "the transmission of " + rank,
                                                         ContextValue::Transmission, kRankTransmission);
            if (!t) return std::nullopt;
            r.transmission = *t;
            const std::vector<std::string> raw = namesOf(lines[i + 1], 5);
            const std::vector<std::string> trans = namesOf(lines[i + 2], 5);
            std::copy(raw.begin(), raw.end(), r.raw.begin());
            std::copy(trans.begin(), trans.end(), r.trans.begin());
            i += 3;
            if (!thickness(r.thickness, rank)) return std::nullopt;
            // The rank is added last, after its thickness has passed, so blocks keep the order of
            // the file and their place gives their number.
            file.ranks.push_back(std::move(r));
        } else if (k == 1) {
            const double count = valText(item);
            // Written as a negated range so that a value that is not a number is refused too: it
            // fails both comparisons. The cast below is undefined for a number outside the range.
            if (!(count >= INT32_MIN && count <= INT32_MAX))
                return damaged(at,
                               "the rank count " + excerpt(item) + " is beyond the range of a whole number");
            file.lastRank = static_cast<int32_t>(count);
        } else {
            // An unknown item is passed over without an error. Its line is already taken, so the
            // loop goes on with the next one.
            trace.nothing(static_cast<std::size_t>(k), item);
            continue;
        }
        traceItem();
        trace.line([&] { return "In trans_read end of loop 3 itread=" + std::to_string(k); });
    }
    if (lines.empty()) {
        why = "the file is empty";
        return std::nullopt;
    }
    // The loop ran out of lines without meeting "End", so even a file whose blocks were all
    // complete is refused here.
    return damaged(lines.size(),
                   "the file ends here, before its last line \"End\": it is not whole (cut short?)");
}

// Collects the table from g and from the boxes into a RunTableFile, then writes it as text. With
// where at 1 it checks the values and saves to the batch folder; with another value it writes an
// unchecked copy in tmp. It returns 0 on success and on failure alike; the message box is what
// tells them apart.
int16_t FEnterdata3::trans_write(int16_t where) {
    RunTableFile file;
    file.lastRank = g.lranklast;
    file.path = Tpath.Text();
    file.prefix = g.namePrefix;
    file.suffix = g.nameSuffix;
    file.area = std::array<std::string, 4>{TX1.Text(), TX2.Text(), TY1.Text(), TY2.Text()};
    auto listOf = [](const Array1<std::string>& list) {
        std::vector<std::string> names;
        for (int e = 0; e < kRoleEntries; ++e) names.push_back(list(e));
        return names;
    };
    auto boxesOf = [](forms::ControlArray<forms::TextBox>& boxes, int count) {
        std::vector<std::string> names;
        // A box that does not exist gives an empty name, so the list keeps its full length and
        // every later name its position.
        for (int b = 0; b < count; ++b) names.push_back(boxes.exists(b) ? boxes[b].Text() : std::string());
        return names;
    };
    // The fields are given by position: transmission, names, transmission files, thickness.
    // Cadmium fills the names alone.
    file.cadmium = RunTableRole{{}, listOf(g.cadmiumFiles), {}, {}};
    file.water = RunTableRole{TtransCalibrate.Text(), listOf(g.calibrateFiles), boxesOf(TTcalibrate, 5),
                              TthckCalibrate.Text()};
    file.waterBackground = RunTableRole{TtransBackground.Text(), listOf(g.backgroundFiles),
                                        boxesOf(TTbackground, 5), TthckBackground.Text()};
    file.sampleBackground = RunTableRole{TtransSubstract.Text(), listOf(g.substractFiles),
                                         boxesOf(TTsubstract, 5), TthckSubstract.Text()};
    file.emptyBeam = boxesOf(Temptybeam, kEmptyBeamBoxes);
    // The ranks in use and the first one without data after them.
    for (int32_t r = 1; r <= kMaxRank; ++r) {
        RunTableRank rank;
        rank.transmission = generalSingle(g.transRank(r));
        for (int c = 1; c <= 5; ++c) {
            rank.raw[static_cast<std::size_t>(c - 1)] = g.C_runFile(r, c);
            rank.trans[static_cast<std::size_t>(c - 1)] = g.C_transFile(r, c);
        }
        rank.thickness = g.thickText(r);
        file.ranks.push_back(std::move(rank));
        // The test comes after the push, so the first rank without a raw name is written too and
        // closes the list: with ranks 1 to 3 filled, four blocks are written. With all 1000
        // filled, the loop ends by its own bound. The first copy alone decides.
        if (g.C_runFile(r, 1).empty()) break;
    }

    // What "Save input" keeps is what the rows show, typed with Enter or not, and it reads back: a value the
    // reader would refuse is said, naming its box or rank, and nothing is written. (The copy in tmp records
    // what a calculation is about to use, as it stands.)
    if (where == 1) {
        for (const TypedRankValues& typed : typedRankValues()) {
            // A row may show a rank after the last block collected above. It has no block to
            // change, and its index would lie outside the vector: with four blocks, a value typed
            // for rank 7 is passed over.
            if (typed.rank > static_cast<int32_t>(file.ranks.size())) continue;
            RunTableRank& rank = file.ranks[static_cast<std::size_t>(typed.rank - 1)];
            if (typed.transmission) {
                const TypedNumber t =
                    checkContextValue(ContextValue::Transmission, *typed.transmission, kRankTransmission);
                // An accepted number is stored in the same text form as the untouched ranks. A
                // refused text is kept as typed on purpose, so that refusedValue below meets it
                // and names the rank in its message.
                rank.transmission =
                    t.value ? generalSingle(static_cast<float>(*t.value)) : *typed.transmission;
            }
            if (typed.thickness) rank.thickness = *typed.thickness;
        }
        // This must follow the loop above, as it is the typed values, and not just those already
        // in g, that have to read back.
        if (const std::optional<std::string> why = refusedValue(file)) {
            forms::MsgBox("The input is not saved:\n\r" + *why);
            return 0;
        }
    }
    const std::string history = g.histoRunName.empty() ? g.histoName : g.histoRunName;
    // The last four characters are taken to be the extension: "abc.txt" gives "abc.sto". The
    // length test is needed because the size is unsigned, and a name of fewer than four characters
    // would otherwise wrap round; such a name gives ".sto".
    const std::string name = history.substr(0, history.size() >= 4 ? history.size() - 4 : 0) + ".sto";
    // The batch folder gets its separator here, while CurrentDir is joined as it is and so has to
    // end with one already.
    const std::string folder = where == 1 ? g.batchDir + "/" : g.CurrentDir + "tmp/";
    const std::string path = folder + name;
    textio::TextWriter out;
    // The steps stop at the first failure, so a path that is refused is never opened. The result
    // of close() is the one that counts after printing, so a failure reported there is treated as
    // a file not written.
    const bool written =
        textio::isWritablePath(path) && out.openOutput(path) && (out.print(runTableText(file)), out.close());
    if (!written) {
        writeLog("In trans_write the file cannot be written: " + path);
        forms::MsgBox("The input could not be written in file: " + path);
        return 0;
    }
    // Success is announced for "Save input" alone. The copy in tmp is silent when it works, though
    // its failure is still shown above.
    if (where == 1)
        forms::MsgBox("The input has been copied in directory " + g.batchDir + " in file: " + name);
    return 0;
}

// Reads and checks the whole file first, then applies it in order: path and area, role lists,
// ranks, visible rows, and last the input controls. The later steps read what the earlier ones
// stored, so their order matters. It returns 0 whether or not the file was used.
int16_t FEnterdata3::trans_read(const std::string& path) {
    writeLog("In trans_read 1 fileloc=" + path);
    textio::TextReader in;
    if (!in.open(path, kMaxFileBytes)) {
        forms::MsgBox("This run-table file cannot be read:\n\r" + path);
        return 0;
    }
    std::vector<std::string> lines;
    for (std::string l; in.readLine(l);) lines.push_back(std::move(l));
    writeLog("In trans_read 2 fileloc=" + path);
    std::string why;
    const std::optional<RunTableFile> read = parseRunTable(lines, why);
    if (!read) {
        // Nothing of a damaged file is taken: the table stays as it was.
        forms::MsgBox("This run-table file cannot be used:\n\r" + path + "\n\r" + why);
        return 0;
    }
    const RunTableFile& file = *read;
    // This is just the notice; reading goes on, and the rank loop further down stops at the limit.
    if (file.ranks.size() > static_cast<std::size_t>(kMaxRank))
        forms::MsgBox("The run table holds 1000 ranks: the ranks after rank 1000 of the file are not read");

    // Table headers.
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&Ltitle, &Lfilename, &LfilenameT, &L1transmission,
                                                &L2transmission, &L1thickness, &L2thickness, &FTransFiles})
        c->Visible(true);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &Ltitle, &Lfilename, &L2transmission, &LfilenameT, &LrankT, &LfilenameC, &LfilenameC1, &LrankC})
        c->Top(Drank.Top());

    // Path, prefix and suffix, summed area. The names are found in the data folder the file names, when
    // that folder exists (a copy kept in tmp is read with the data where they are), else beside the file.
    g.batchDir = folderOf(path);
    // The folder of the file is already in place here and stays when the named folder is empty or
    // does not exist, although Tpath still shows the name from the file. Without a path block, the
    // prefix, the suffix and Tpath keep their former values.
    if (file.path) {
        Tpath.Text(*file.path);
        if (!file.path->empty() && dirExists(*file.path)) g.batchDir = *file.path;
        g.namePrefix = file.prefix;
        g.nameSuffix = file.suffix;
    }
    if (file.area) {
        TX1.Text((*file.area)[0]);
        TX2.Text((*file.area)[1]);
        TY1.Text((*file.area)[2]);
        TY2.Text((*file.area)[3]);
    }

    // The roles: whole lists, with the boxes showing the entries of the role scroll bar's position.
    struct RoleTarget {
        const std::optional<RunTableRole>& read;
        Array1<std::string>& list;
        forms::ControlArray<forms::TextBox>& boxes;
        // Null for cadmium, which marks a role without transmission, thickness or transmission
        // files. The test on this pointer guards the use of thick, slot and transFiles as well, so
        // a table row must set them together.
        forms::TextBox* trans;
        forms::TextBox* thick;
        // The index of the role in g.Trans, g.Thick and g.C_Thick: 1 for the sample background, 2
        // for the water, 3 for the water background. The 0 of cadmium is not used.
        int slot;
        forms::ControlArray<forms::TextBox>* transFiles;
        forms::CommandButton* transButton;
    };
    const RoleTarget roles[] = {
        {file.cadmium, g.cadmiumFiles, Tcadmium, nullptr, nullptr, 0, nullptr, nullptr},
        {file.water, g.calibrateFiles, Tcalibrate, &TtransCalibrate, &TthckCalibrate, 2, &TTcalibrate,
         &CTcalibrate},
        {file.waterBackground, g.backgroundFiles, Tbackground, &TtransBackground, &TthckBackground, 3,
         &TTbackground, &CTbackground},
        {file.sampleBackground, g.substractFiles, Tsubstract, &TtransSubstract, &TthckSubstract, 1,
         &TTsubstract, &CTsubstract},
    };
    for (const RoleTarget& t : roles) {
        // A role the file does not hold keeps its list, transmission and thickness from before.
        if (!t.read) continue;
        const RunTableRole& r = *t.read;
        // The whole list is rewritten, empty words included, so that names of a longer earlier
        // list do not remain behind the new ones.
        for (int e = 0; e < kListEntries; ++e) {
            const std::string& word = r.names[static_cast<std::size_t>(e)];
            // An empty word must stay empty: padNumber would turn it into a row of zeros, which
            // would count as a name. With a width of 5, "123" is stored as "00123".
            t.list(e) = word.empty() ? std::string() : padNumber(word);
            // Entries from 5 on do not fit in the five boxes when the list is shown from its
            // start, so the scroll bar is needed to reach them.
            if (!word.empty() && e >= 5) HScroll1.Visible(true);
        }
        if (t.trans != nullptr) {
            t.trans->Text(r.transmission);
            g.Trans(t.slot) = checkedValue(ContextValue::Transmission, r.transmission);
            t.trans->Visible(true);
            t.thick->Visible(true);
            // Without a thickness line, the box and both stored forms, text and number, keep what
            // they had.
            if (r.thickness) {
                t.thick->Text(*r.thickness);
                g.C_Thick(t.slot) = *r.thickness;
                g.Thick(t.slot) = checkedValue(ContextValue::Thickness, *r.thickness);
                noteGiven(static_cast<int16_t>(t.slot), ReadValue::Thickness);
            }
            // All five boxes are set, so old names are cleared. A box is made visible for a name
            // but is not hidden again when it becomes empty.
            for (int f = 0; f < 5; ++f) {
                const std::string& word = r.transFiles[static_cast<std::size_t>(f)];
                (*t.transFiles)[f].Text(word.empty() ? std::string() : padNumber(word));
                if (!word.empty()) (*t.transFiles)[f].Visible(true);
            }
        }
    }
    // The boxes take their text from the lists, so this has to come after the loop that fills them
    // and before the next one, which decides by the box texts what to show.
    showRoleEntries(*this);
    for (const RoleTarget& t : roles)
        for (int b = 0; b < 5; ++b)
            if (!t.boxes[b].Text().empty()) t.boxes[b].Visible(true);
    if (file.emptyBeam) {
        for (int b = 0; b < kEmptyBeamBoxes; ++b) {
            const std::string& word = (*file.emptyBeam)[static_cast<std::size_t>(b)];
            Temptybeam[b].Text(word.empty() ? std::string() : padNumber(word));
            if (!word.empty()) Temptybeam[b].Visible(true);
        }
    }

    // The ranks: the file's table replaces the one in memory.
    emptyRanks();
    int32_t n = 0; // ranks with data read
    // A block goes to rank n + 1, and n grows only if its first raw name is there. A block without
    // one leaves the rank free, and the next block takes it over: with blocks A, empty, B, the
    // ranks 1 and 2 hold A and B. An empty block at the end therefore fills the first free rank
    // without being counted.
    for (const RunTableRank& block : file.ranks) {
        const int32_t r = n + 1;
        // With 1000 ranks filled, r would be 1001, so the blocks after that are dropped here
        // before the tables are indexed.
        if (r > kMaxRank) break;
        g.transRank(r) = checkedValue(ContextValue::Transmission, block.transmission, kRankTransmission);
        for (int c = 1; c <= 5; ++c) {
            g.C_runFile(r, c) = block.raw[static_cast<std::size_t>(c - 1)];
            g.C_transFile(r, c) = block.trans[static_cast<std::size_t>(c - 1)];
        }
        // Otherwise the rank keeps the "1" from emptyRanks, or the thickness of a block without
        // names that was read into the same rank just before.
        if (block.thickness) g.thickText(r) = *block.thickness;
        if (!block.raw[0].empty()) ++n;
    }
    // Blocks are counted here, not filled ranks. With 25 blocks of which the last is empty, shift
    // is 5, next is 25, and rows 0 to 19 show the ranks 6 to 25.
    const int32_t blocks = static_cast<int32_t>(std::min<std::size_t>(file.ranks.size(), kMaxRank));
    const int32_t shift = blocks > 20 ? blocks - 20 : 0; // the last 20 blocks are shown in rows 0 to 19
    const int32_t next = std::min(n + 1, kMaxRank);
    // With all 1000 ranks filled, next is held at 1000, which is a rank in use: without this test
    // its first names would be wiped.
    if (n + 1 <= kMaxRank) {
        g.C_runFile(next, 1) = "";
        g.C_transFile(next, 1) = "";
    }
    g.lranklast = next;

    // The rows show the ranks from shift + 1 on, as the sample table's scroll bar at shift + 20 shows them.
    const int32_t position = shift + 20;
    // Set to the scroll position just for the refresh: scrollRunTable() is called without
    // arguments, so the position and the range of the refresh are put in g beforehand. The value
    // that is to last is stored after the rows are shown.
    g.lranklast_loc = position;
    g.refreshFirst = 1;
    g.refreshLast = 21;
    scrollRunTable();
    {
        // The handler is taken off while the three properties change, so that setting them cannot
        // start another scroll of rows that were just filled. It is moved back before the block
        // ends.
        auto change = std::exchange(VScrollData.onChange, nullptr);
        VScrollData.Min(1);
        VScrollData.Max(kMaxRank);
        VScrollData.Value(position);
        VScrollData.onChange = std::move(change);
    }
    // The row of the first free rank, which stays visible to take the next name: with three ranks
    // filled, next is 4, shift is 0, and rows 0 to 3 are shown. The rows below it are hidden.
    const int32_t lastRow = next - shift - 1;
    for (int row = 0; row <= 20; ++row) {
        if (row <= lastRow) {
            showRankRow(static_cast<int16_t>(row));
        } else {
            for (forms::Control* c : std::initializer_list<forms::Control*>{
                     &Crank.Load(row), &Ttitle.Load(row), &CrankT.Load(row), &Ttransmission.Load(row),
                     &TthckSample.Load(row)})
                c->Visible(false);
            for (int c = 1; c <= 5; ++c) {
                rawNameBoxes(c).Load(row).Visible(false);
                transNameBoxes(c).Load(row).Visible(false);
            }
        }
        // A rank without data shows no transmission.
        if (Tfilename1[row].Text().empty()) Ttransmission[row].Text("");
    }
    VScrollData.Visible(n > 20);
    // Replaces the temporary scroll position, so that from here on both rank counters hold the
    // same rank.
    g.lranklast_loc = next;

    // The name input, the roles and the transmission calculation.
    Tprefix.Text(g.namePrefix);
    Tsuffix.Text(g.nameSuffix);
    // The first box of each role is among these, so every role can take a name even when the file
    // held none for it.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&Lor,
                                                                    &Cinput,
                                                                    &Tfirstfile,
                                                                    &Llastfile,
                                                                    &Tlastfile,
                                                                    &Lprefix,
                                                                    &Tprefix,
                                                                    &Lsuffix,
                                                                    &Tsuffix,
                                                                    &Drank,
                                                                    &Crank[0],
                                                                    &L1transmission,
                                                                    &L1thickness,
                                                                    &TtransSubstract,
                                                                    &TthckSubstract,
                                                                    &TtransCalibrate,
                                                                    &TthckCalibrate,
                                                                    &TtransBackground,
                                                                    &TthckBackground,
                                                                    &Ltitle,
                                                                    &Lfilename,
                                                                    &L2transmission,
                                                                    &L2thickness,
                                                                    &FTransFiles,
                                                                    &Csubstract,
                                                                    &Ccalibrate,
                                                                    &Cbackground,
                                                                    &Ccadmium,
                                                                    &CemptyBeam,
                                                                    &Tsubstract[0],
                                                                    &Tcalibrate[0],
                                                                    &Tbackground[0],
                                                                    &Tcadmium[0],
                                                                    &Temptybeam[0],
                                                                    &C1transFile,
                                                                    &L1transFile,
                                                                    &LsumArea,
                                                                    &Lx1,
                                                                    &LX2,
                                                                    &LY1,
                                                                    &LY2,
                                                                    &TX1,
                                                                    &TX2,
                                                                    &TY1,
                                                                    &TY2,
                                                                    &CcalcTrans,
                                                                    &ComboCalcTrans})
        c->Visible(true);
    for (const RoleTarget& t : roles) {
        if (t.transFiles == nullptr) continue;
        // Each filled box brings out the one after it, which leaves an empty box for a further
        // name: with boxes 0 and 1 filled, box 2 appears. The loop ends at 3 because box 4 is the
        // last and has no successor. A name in one of these boxes also shows the role's first
        // transmission box and its button; cadmium, which has neither, was skipped above.
        for (int b = 0; b <= 3; ++b) {
            if (t.boxes[b].Text().empty()) continue;
            t.boxes[b + 1].Visible(true);
            (*t.transFiles)[0].Visible(true);
            t.transButton->Visible(true);
        }
    }
    return 0;
}
