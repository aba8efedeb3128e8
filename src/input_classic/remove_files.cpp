// Removing a file from the input: "Delete a file", then a click on the file-name box of the row. A
// correction row is cleared and hidden; a data row goes and the rows below it move up by one.

#include <algorithm>
#include <vector>

#include "app/history.h"
#include "formats/read_entry.h"
#include "input_classic/chosen_files.h"
#include "input_classic/fenterdata.h"
#include "input_classic/file_choice.h"
#include "input_classic/layout.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

constexpr int kDataRows = 16;

// The boxes of data row r, file name first, then the columns that carry a value of the slot.
std::vector<forms::TextBox*> dataRow(FEnterData& f, int r) {
    return {&f.NData[r],  &f.CData1[r],     &f.Mdata1[r],     &f.TData1[r],     &f.WData1[r],
            &f.DData1[r], &f.CentrXData[r], &f.CentrYData[r], &f.CentrSData[r], &f.ThData1[r]};
}

// A shifted text becomes the value of its slot; an empty text leaves the slot as it was. True when it moved.
bool takeValue(const std::string& text, std::string& twin, float& value, float* context = nullptr) {
    if (text.empty()) return false;
    twin = text;
    value = static_cast<float>(valText(text));
    if (context) *context = value;
    return true;
}

// A value that moved up into slot s takes what the last read of the slot below found of it: one that file
// gave is still that file's for the next read, one typed for it still typed. A value that stayed keeps its
// own (in the order of the read values: monitor, transmission, wavelength, distance, thickness, centre X,
// centre Y, radius).
void moveReadRecord(int s, const bool (&moved)[FormatsState::kReadValues]) {
    FormatsState::SlotRead& to = g.slotRead(s);
    const FormatsState::SlotRead& from = g.slotRead(s + 1);
    for (size_t k = 0; k < std::size(moved); ++k) {
        if (!moved[k]) continue;
        to.stood[k] = from.stood[k];
        to.stoodText[k] = from.stoodText[k];
        to.leftText[k] = from.leftText[k];
        // A value no read found stands as it is.
        to.given[k] = from.given[k] || !from.read;
    }
    to.read = to.read || from.read;
}

} // namespace

void FEnterData::CDeleteFile_Click() {
    g.iDelete = 1;
    forms::MsgBox("Click on the file name to be deleted");
}

void FEnterData::NReference_Click() {
    if (g.iDelete != 1) return;
    const chosen_files::Edit edit;
    clearRole(*this, 1);
    g.iDelete = 0;
}

void FEnterData::NCalibration_Click() {
    if (g.iDelete != 1) return;
    const chosen_files::Edit edit;
    clearRole(*this, 2);
    g.iDelete = 0;
}

void FEnterData::NBackground_Click() {
    if (g.iDelete != 1) return;
    const chosen_files::Edit edit;
    clearRole(*this, 3);
    g.iDelete = 0;
}

void FEnterData::NData_Click(int i) {
    if (g.iDelete != 1 || i < 0 || i >= kDataRows) return;
    const chosen_files::Edit edit;
    const int n = g.NbSamples + 1; // data files before the removal
    g.NbSamples = static_cast<int16_t>(std::max(g.NbSamples - 1, 0));
    g.ndlu = g.NbSamples + 1;
    if (g.ndlu > kDataRows) g.ndlu = 1;
    writeSampleCount(std::max(n - 1, 0));

    // The full list of data paths moves up with the rows, whatever the count: the store, the capture, the
    // folder walks and the serial run name the files from it. Beyond 16 files the last row takes the file
    // that becomes 16th from it.
    for (int k = i + 1; k < n && g.Nbc + k + 1 <= g.nc.ubound(); ++k) g.nc(g.Nbc + k) = g.nc(g.Nbc + k + 1);
    if (g.Nbc + n <= g.nc.ubound()) g.nc(g.Nbc + n).clear();
    const bool beyondRows = n > kDataRows;

    const int last = std::min<int>(g.NbSamples, kDataRows - 1);
    for (int r = i; r <= last; ++r) {
        const int s = g.Nbc + r + 1;
        std::vector<forms::TextBox*> row = dataRow(*this, r);
        if (r + 1 >= kDataRows) {
            // No row below the last one: its file comes from the full list, with no values yet.
            g.C_fn(s) = g.nc(g.Nbc + r + 1);
            g.slotRead(s) = {};
            row[0]->Text(history::shortName(g.C_fn(s)));
            for (size_t c = 1; c < row.size(); ++c) row[c]->Text("");
            continue;
        }
        g.C_fn(s) = g.C_fn(s + 1);
        const std::vector<forms::TextBox*> below = dataRow(*this, r + 1);
        for (size_t c = 0; c < row.size(); ++c) row[c]->Text(below[c]->Text());
        const bool moved[] = {
            takeValue(Mdata1[r].Text(), g.C_Monit(s), g.Monit(s)),
            takeValue(TData1[r].Text(), g.C_Trans(s), g.Trans(s)),
            takeValue(WData1[r].Text(), g.C_Wav(s), g.Wav(s), &g.EWav),
            takeValue(DData1[r].Text(), g.C_Dist(s), g.Dist(s), &g.EDist),
            takeValue(ThData1[r].Text(), g.C_Thick(s), g.Thick(s)),
            takeValue(CentrXData[r].Text(), g.C_Centre(s), g.Centre(s), &g.ECentreX),
            takeValue(CentrYData[r].Text(), g.C_Centre(s + 20), g.Centre(s + 20), &g.ECentreY),
            takeValue(CentrSData[r].Text(), g.C_Centre(s + 40), g.Centre(s + 40), &g.EradBC)};
        moveReadRecord(s, moved);
    }
    if (i == kDataRows - 1 && !beyondRows)
        for (forms::TextBox* box : dataRow(*this, i)) box->Text("");
    // The row of the former last file is hidden. Its slot holds no file any more: a file chosen into it
    // later finds it as it was before any file was read into it, with what the user typed for it.
    if (n - 1 >= 0 && n - 1 < kDataRows) {
        if (!beyondRows) {
            const int s = g.Nbc + n;
            g.C_fn(s).clear();
            forgetRead(static_cast<int16_t>(s));
            for (forms::TextBox* box : dataRow(*this, n - 1)) box->Text("");
        }
        for (forms::TextBox* box : dataRow(*this, n - 1)) box->Visible(false);
    }
    g.iDelete = 0;
}
