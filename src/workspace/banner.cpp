#include "workspace/banner.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "app/form1.h"
#include "app/input_in_force.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "input_classic/chosen_files.h"
#include "input_classic/fenterdata.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace workspace {

int16_t R(float x) {
    return static_cast<int16_t>(std::nearbyint(x));
}

} // namespace workspace

namespace {

using workspace::R;

// The table's grid at the present window scale (pixels).
struct Grid {
    int16_t pitch, height, width;
    double col1, col2, col3;
    double rowTop(int row) const { return row * pitch + pitch; }
};

// The centre boxes stand this far right of column 2, 50 pixels wide; the factor boxes further right.
constexpr double kCentreBoxes[] = {50, 100, 200};
constexpr double kBoxWidth = 50;

Grid grid() {
    const float f = g.form3ratio;
    const int16_t r5 = R(5 * f), r10 = R(10 * f), r200 = R(200 * f);
    const double col2 = r200 + r5 + r10;
    // Column 3 overlaps column 2 a little, to leave room for the long transmission lines, but starts
    // clear of the centre boxes that stand on its rows.
    const double col3 =
        std::max<double>(2 * (r200 + r5) + r10 - 45 * f, col2 + kCentreBoxes[1] + kBoxWidth + 1);
    return {R(16 * f), R(15 * f), r200, double(r5 + r10), col2, col3};
}

void place(forms::Label& label, double left, int row, const Grid& grid) {
    label.Move(left, grid.rowTop(row), grid.width, grid.height);
    label.FontName("Arial");
}

// Header field k (1..10) of element e of the per-file table.
const std::string& header(int k, int e) {
    return g.C_Cartit((k - 1) * 25 + e);
}

std::string shortName(const std::string& path) {
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// One blank for each of 1, 10, ..., 100000000 above the value: the numbers line up on their last digit.
std::string padding(long long value) {
    std::string blanks;
    long long power = 1;
    for (int k = 0; k < 9; ++k, power *= 10)
        if (power > value) blanks += ' ';
    return blanks;
}

std::string durationText(const std::string& field) {
    if (field.empty()) return "";
    const std::optional<double> v = strictNumber(field);
    if (!v) return field; // not a number: shown as it is
    return field + padding(std::llrint(*v));
}

std::string monitorText(float monitor) {
    if (monitor == 0) return "";
    const long long v = std::llrint(monitor);
    return plainText(v) + padding(v);
}

} // namespace

double workspace::fileTableRight() {
    const Grid table = grid();
    return table.col3 + table.width;
}

namespace {

// The program, its version, the present date and time and, while a history is replayed or after it,
// "process=" and the history's name.
std::string bannerCaption() {
    std::string banner = "VRAQ  " + forms::form<Form1>().LVersion.Caption() + "  " + timeStamp();
    if (!g.processName.empty()) banner += "   process=" + g.processName;
    return banner;
}

} // namespace

void refreshBanner() {
    if (forms::isLoaded<Form3>()) forms::form<Form3>().Lbanner.Caption(bannerCaption());
}

int16_t bannerForm3() {
    Form3& w = forms::form<Form3>();
    const Grid grid = ::grid();
    const float f = g.form3ratio;
    g.dyRow = grid.pitch;

    w.Lbanner.Move(R(10 * f), grid.pitch - g.dyRow, 2 * grid.width, grid.height);
    w.Lbanner.FontName("Arial");
    w.Lbanner.Caption(bannerCaption());

    for (int i = 0; i <= 9; ++i) place(w.Lwc1[i], R(10 * f), i + 1, grid);
    for (int i = 10; i <= 19; ++i) place(w.Lwc1[i], grid.col2, i - 9, grid);
    for (int i = 20; i <= 23; ++i) place(w.Lwc1[i], grid.col3, i - 19, grid);

    // Centre X, centre Y and factor of data files 1 to 3, right of the "centre" label's column. They are
    // as high as a table row, so that what they hold can be read and edited.
    const int16_t boxHeight = grid.height;
    const forms::Label& centre = w.Lwc1[12];
    forms::ControlArray<forms::TextBox>* const arrays[] = {&w.TWC1_12, &w.TWC1_13, &w.TWC1_14};
    for (int k = 0; k <= 2; ++k)
        for (int a = 0; a < 3; ++a) {
            forms::TextBox& box = arrays[a]->Load(k);
            box.Move(centre.Left() + kCentreBoxes[a], centre.Top() + k * boxHeight, kBoxWidth, boxHeight);
            box.Visible(false);
        }
    return 0;
}

int16_t WC1() {
    // The roles' names the input form shows are those of the input in force.
    const chosen_files::InForce inForce;
    Form3& w = forms::form<Form3>();
    const Grid grid = ::grid();
    // Every line of the last reading goes, the last label too: nothing of it may stay on show.
    for (int i = 0; i <= 25; ++i) {
        w.Lwc1[i].Caption("");
        w.Lwc1[i].Visible(false);
    }
    const int n = g.ndlu <= 1 ? 1 : 2;
    const int first = g.Nbc + 1; // element of data file 1
    auto name = [](int d) { return d <= g.ndlu ? shortName(g.C_fn(g.Nbc + d)) : std::string(); };

    // Column 1: the first data file's header, one sample line per shown file.
    std::string filename = "Filename   " + name(1);
    if (header(1, first).size() >= 16) filename = header(1, first);
    std::string column1[11];
    column1[0] = filename;
    column1[1] = "Experiment " + header(2, first);
    const bool namedSamples = g.idsource < 3 || g.idsource == 8;
    for (int d = 1; d <= n + 1; ++d) {
        // A slot holding no file gets an empty line.
        if (d > g.ndlu) continue;
        const std::string& sample = header(3, g.Nbc + d);
        column1[d + 1] = namedSamples ? name(d) + " " + sample : "Sample    " + sample;
    }
    column1[n + 4] = "     " + header(4, first);
    column1[n + 5] = "Date       " + header(5, first);
    column1[n + 6] = "Time         " + header(6, first);
    column1[n + 7] = "Duration " + durationText(header(8, first));
    column1[n + 8] = "Monitor   " + monitorText(g.Monit(first));
    for (int i = 0; i <= n + 8; ++i) {
        forms::Label& label = w.Lwc1[i];
        label.Caption(column1[i]);
        label.Move(grid.col1, grid.rowTop(i));
        label.Visible(true);
    }

    // Column 2: context of data file 1 and the intensity range.
    std::string column2[10];
    column2[0] = "Wavelength " + g.C_Wav(first);
    column2[1] = "Distance   " + g.C_Dist(first);
    column2[2] = "centre   ";
    if (n == 2) column2[3] = "centre   ";
    column2[n + 2] = "Beam size " + g.C_Centre(first + 40);
    column2[n + 3] = "Cell size " + FD2(g.Ecell, 10, 2);
    // A map without a non-zero cell keeps the range search's starting limits, the largest below the
    // smallest: its cells are all 0.
    const bool ranged = g.Imax >= g.Imin;
    column2[n + 4] = "Maximum    " + FD2(ranged ? g.Imax : 0.0f, 10, 0);
    column2[n + 5] = "Average    " + FD2(g.dataav, 10, 2);
    column2[n + 6] = "Minimum    " + FD2(ranged ? g.Imin : 0.0f, 10, 0);
    for (int row = 0; row <= 9; ++row) {
        forms::Label& label = w.Lwc1[n + 9 + row];
        label.Caption(column2[row]);
        place(label, grid.col2, row, grid);
        label.Visible(true);
    }

    // Centre boxes of data files 1 and 2 on their "centre" rows; the boxes of a file no longer shown
    // (after the files were added into one) and the factor boxes out of the forced-ratio embedding go.
    const bool ratios = g.imult == 5;
    for (int k = 0; k <= 2; ++k) {
        if (k >= n) {
            for (auto* a : {&w.TWC1_12, &w.TWC1_13, &w.TWC1_14})
                if (a->exists(k)) (*a)[k].Visible(false);
            continue;
        }
        const double top = w.Lwc1[n + 11 + k].Top();
        w.TWC1_12[k].Top(top);
        w.TWC1_13[k].Top(top);
        w.TWC1_14[k].Top(top);
        w.TWC1_12[k].Text(g.C_Centre(first + k));
        w.TWC1_13[k].Text(g.C_Centre(first + k + 20));
        w.TWC1_12[k].Visible(true);
        w.TWC1_13[k].Visible(true);
        if (ratios) w.TWC1_14[k].Text(plainText(g.angsolr(k + 1)));
        w.TWC1_14[k].Visible(ratios);
    }

    // Transmissions, once a correction file has one.
    float correction = 0;
    for (int e = 1; e <= 4; ++e) correction += std::fabs(g.Trans(e));
    if (correction != 0) {
        int next = 20;
        // The lines fill column 3 from its row 1. With two files shown they start a row lower, so that
        // each file's sample transmission stands level with that file's own sample line and centre boxes
        // (rows 2 and 3), not with the other file's. The factor boxes of the embedding with forced ratios
        // stand in column 3 on the centre rows (rows 2 to n + 1): the lines then go below them.
        const int firstRow = n == 2 ? 2 : 1;
        int row3 = firstRow;
        auto line = [&](const std::string& caption) {
            forms::Label& label = w.Lwc1[next];
            row3 = std::max(row3, firstRow + next - 20);
            if (ratios && row3 >= 2 && row3 <= n + 1) row3 = n + 2;
            place(label, grid.col3, row3++, grid);
            label.Caption(caption);
            label.Visible(true);
            ++next;
        };
        for (int d = 1; d <= n; ++d) line("Sample trans " + FD2(g.Trans(g.Nbc + d), 5, 3));
        // Each role's line ends with its file name as the input form shows it, and the form's
        // transmission box takes the value the correction used. The table never loads the form: without
        // it, the name is the end of the path, as the form would show it. While the batch's input is in
        // force the files are the batch's: the end of their paths names them, and the form, which holds the
        // user's own input, is left alone.
        FEnterData* input =
            !batchInputInForce() && forms::isLoaded<FEnterData>() ? &forms::form<FEnterData>() : nullptr;
        auto role = [&](const std::string& caption, int e, forms::TextBox FEnterData::*name,
                        forms::TextBox FEnterData::*trans) {
            line(caption + FD2(g.Trans(e), 5, 3) + " " +
                 (input ? (input->*name).Text() : shortName(g.C_fn(e))));
            if (input) (input->*trans).Text(plainText(g.Trans(e)));
        };
        if (g.Trans(1) != 0) role("Refer  trans ", 1, &FEnterData::NReference, &FEnterData::TReference);
        if (g.Trans(2) != 0) {
            role("Calibr trans ", 2, &FEnterData::NCalibration, &FEnterData::TCalibration);
            line("Calibr average " + FD2(g.calav, 7, 2));
        }
        if (g.Trans(3) != 0) role("Empty trans ", 3, &FEnterData::NBackground, &FEnterData::TEmptyBeam);
    }
    return 0;
}
