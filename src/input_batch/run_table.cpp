// Rows of the batch tables and the rules of stored names.

#include "input_batch/run_table.h"

#include "input_batch/fenterdata3.h"
#include "state/program_state.h"

std::string padNumber(const std::string& text) {
    const auto width = static_cast<std::size_t>(std::max<int16_t>(g.nDigitsRun, 0));
    if (text.size() >= width) return text;
    return std::string(width - text.size(), '0') + text;
}

std::string lastTen(const std::string& name) {
    return name.size() <= 10 ? name : name.substr(name.size() - 10);
}

std::string runTablePath(const std::string& name) {
    return g.Dir_data + "/" + g.namePrefix + name + g.nameSuffix;
}

bool isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) return false;
    return true;
}

int16_t FEnterdata3::showRankRow(int16_t row) {
    if (row < 0 || row > 20) return 0;
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &Crank.Load(row), &Ttitle.Load(row), &CrankT.Load(row), &Ttransmission.Load(row),
             &TthckSample.Load(row)})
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
