// Rows of the batch tables and the rules of stored names.

#include "input_batch/run_table.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "input_batch/fenterdata3.h"
#include "input_classic/source_table.h"
#include "platform/numtext.h"
#include "state/program_state.h"

std::string padNumber(const std::string& text) {
    // A negative batchDigits counts as 0: cast to an unsigned size without the clamp, it would
    // become huge and ask for an impossible string. With batchDigits at 6, "1234" becomes
    // "001234".
    const auto width = static_cast<std::size_t>(std::max<int16_t>(g.batchDigits, 0));
    if (text.size() >= width) return text;
    return std::string(width - text.size(), '0') + text;
}

std::string lastTen(const std::string& name) {
    return name.size() <= 10 ? name : name.substr(name.size() - 10);
}

std::string runTablePath(const std::string& name) {
    return g.batchDir + "/" + g.namePrefix + name + g.nameSuffix;
}

void batchSourceInForce() {
    g.LComboSource = g.batchSourceName;
    g.idsource = g.batchSource;
    g.idimformat = sourceDimension(g.batchSource);
}

bool isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The byte is compared as unsigned, so that letters beyond ASCII, which are negative where
    // char is signed, are not taken for control characters.
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
    return true;
}

std::optional<double> rankTransmissionOfBox(const std::string& text, int32_t rank) {
    return shownIfRefused(checkContextValue(ContextValue::Transmission, text, kRankTransmission),
                          "The transmission of rank " + plainText(rank) + ": ");
}

int32_t rankOfCaption(const std::string& caption) {
    const std::optional<double> v = strictNumber(caption);
    // The tests come before the cast, so a fraction or a number outside the table gives 0 and is
    // not cut to a wrong rank: "12" gives 12, while "2.5" and "1001" give 0.
    if (!v || *v != std::trunc(*v) || *v < 1 || *v > kMaxRank) return 0;
    return static_cast<int32_t>(*v);
}

std::string transRankText(float value) {
    // Scaled and rounded in double, then brought back to single: 0.98765 becomes 987.65, then 988,
    // then 0.988.
    return generalSingle(static_cast<float>(std::nearbyint(static_cast<double>(value) * 1000.0) / 1000.0));
}

void emptyRanks() {
    for (int32_t r = 1; r <= kMaxRank; ++r) {
        for (int c = 1; c <= 5; ++c) g.C_runFile(r, c) = g.C_transFile(r, c) = "";
        g.titleRank(r) = "";
        g.transRank(r) = 1.0f;
        // trans_read counts on this "1": a rank block without a thickness line leaves the text as
        // it stands here.
        g.thickText(r) = "1";
    }
}

void emptyRunTable() {
    emptyRanks();
    g.corrFileName.fill("");
    g.corrFileName1.fill("");
    for (Array1<std::string>* list :
         {&g.substractFiles, &g.calibrateFiles, &g.backgroundFiles, &g.cadmiumFiles})
        list->fill("");
    g.pendingNames.fill("");
    g.nta = 0;
    g.lranklast = g.lranklast_loc = 0;
    g.nRankCorr = 0;
    g.nselRank = 0;
    g.selRank.fill(0);
    g.extInput.clear();
    g.clickedName.clear();
    g.firstInputPlaced = 0;
}

bool rankSelected(int32_t rank) {
    // The count is held within 0 to 1000 so that a wrong nselRank cannot carry the search past the
    // last rank.
    const int n = std::clamp<int>(g.nselRank, 0, kMaxRank);
    for (int k = 1; k <= n; ++k)
        if (g.selRank(k) == rank) return true;
    return false;
}

void showRoleEntries(FEnterdata3& f) {
    for (int k = 0; k <= 4; ++k) {
        const int e = g.roleListOffset + k;
        auto entry = [e](const Array1<std::string>& list) {
            // The lists hold entries 0 to 15. With roleListOffset at 13, boxes 0 to 2 show entries
            // 13 to 15, and boxes 3 and 4 are emptied instead of reading past the end.
            return e >= 0 && e <= 15 ? list(e) : std::string();
        };
        f.Tsubstract[k].Text(entry(g.substractFiles));
        f.Tcalibrate[k].Text(entry(g.calibrateFiles));
        f.Tbackground[k].Text(entry(g.backgroundFiles));
        f.Tcadmium[k].Text(entry(g.cadmiumFiles));
    }
}

int16_t FEnterdata3::showRankRow(int16_t row) {
    // The window has rows 0 to 20. Another row is ignored, and the result is 0 in both cases, so a
    // caller cannot tell them apart.
    if (row < 0 || row > 20) return 0;
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&Crank.Load(row), &Ttitle.Load(row), &CrankT.Load(row),
                                                &Ttransmission.Load(row), &TthckSample.Load(row)})
        c->Visible(true);
    for (int copy = 1; copy <= 5; ++copy) {
        rawNameBoxes(copy).Load(row).Visible(true);
        transNameBoxes(copy).Load(row).Visible(true);
    }
    return 0;
}

int16_t FEnterdata3::showRankRowC(int16_t row) {
    if (row < 0 || row > 20) return 0;
    CrankC.Load(row).Visible(true);
    TfilenameC.Load(row).Visible(true);
    TfilenameC1.Load(row).Visible(true);
    return 0;
}
