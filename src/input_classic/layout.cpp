/*
 * Lays out the file rows of the classic input form as a grid of ten columns and fills them from
 * the arrays of g. A row is handled as ten box pointers in one fixed column order, so the same
 * helpers place, show, move and fill it whatever its role. PosiWindows0 sets sizes and horizontal
 * places and hides the rows; PosiWindows1 then needs that frame to stack the rows of the chosen
 * roles and show them. Enterdatainit writes the texts, with data row k taking array slot Nbc + k +
 * 1.
 */
#include "input_classic/layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/logs.h"
#include "app/serial_run.h"
#include "input_classic/fenterdata.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

void log(const std::string& text) {
    logLine(text);
}

int16_t I(float v) {
    return static_cast<int16_t>(std::nearbyint(v));
}

// Columns of a row: file name, monitor, transmission, wavelength, distance, cell size, centre X,
// centre Y, beam-catcher radius, thickness.
constexpr int kColumns = 10;
// Each column starts 100 after the end of the one before (2670 + 2250 + 100 = 5020), except the
// last: 600 are left before the thickness, whose label is wider than its box.
constexpr std::array<double, kColumns> kWidth{2250, 1500, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
constexpr std::array<double, kColumns> kLeft{2670, 5020, 6620, 7720, 8820, 9920, 11020, 12120, 13220, 14820};
constexpr double kBoxHeight = 400;
constexpr int kDataRows = 16;

using Row = std::array<forms::TextBox*, kColumns>;

// The order of the pointers is the column order of kWidth and kLeft, and fillRow writes by the
// same index. A box out of order here would get another column's place and text.
Row emptyBeamRow(FEnterData& f) {
    return {&f.NEmptybeam, &f.MEmptyBeam,      &f.TEmptyBeam,      &f.WEmptybeam,      &f.DEmptyBeam,
            &f.CEmptybeam, &f.CentrXEmptyBeam, &f.CentrYEmptyBeam, &f.CentrSEmptyBeam, &f.ThEmptybeam};
}
Row referenceRow(FEnterData& f) {
    return {&f.NReference, &f.MReference,      &f.TReference,      &f.Wreference,      &f.DReference,
            &f.Creference, &f.CentrXReference, &f.CentrYReference, &f.CentrSReference, &f.ThReference};
}
Row calibrationRow(FEnterData& f) {
    return {&f.NCalibration,      &f.MCalibration, &f.TCalibration,      &f.WCalibration,
            &f.DCalibration,      &f.CCalibration, &f.CentrXCalibration, &f.CentrYCalibration,
            &f.CentrSCalibration, &f.ThCalibration};
}
Row backgroundRow(FEnterData& f) {
    return {&f.NBackground, &f.MBackground,      &f.TBackground,      &f.WBackground,      &f.DBackground,
            &f.CBackground, &f.CentrXBackground, &f.CentrYBackground, &f.CentrSBackground, &f.ThBackground};
}
// k is not checked; the callers here keep it within 0..15.
Row dataRow(FEnterData& f, int k) {
    return {&f.NData[k],  &f.Mdata1[k],     &f.TData1[k],     &f.WData1[k],     &f.DData1[k],
            &f.CData1[k], &f.CentrXData[k], &f.CentrYData[k], &f.CentrSData[k], &f.ThData1[k]};
}
std::array<forms::Label*, kColumns> columnLabels(FEnterData& f) {
    return {&f.LFileName, &f.LMonitor, &f.LTrans, &f.LWav,   &f.Ldist,
            &f.LCell,     &f.CentrX,   &f.CentrY, &f.CentrS, &f.Lthick};
}

void showRow(const Row& row, bool visible) {
    for (forms::TextBox* box : row) box->Visible(visible);
}
// Sets only the horizontal place and the size: the top is passed back unchanged, because
// PosiWindows1 sets it through rowTop.
void placeRow(const Row& row) {
    for (int c = 0; c < kColumns; ++c) row[c]->Move(kLeft[c], row[c]->Top(), kWidth[c], kBoxHeight);
}
void rowTop(const Row& row, double top) {
    for (forms::TextBox* box : row) box->Top(top);
}

// Slot s of the arrays (1..20): the texts of its row; the file-name box is left to the caller.
void fillRow(const Row& row, int s) {
    // C_Centre holds three blocks of 20: X at s, Y at s + 20, beam-catcher radius at s + 40, so
    // slot 5 reads 5, 25 and 45. The cell size is one value, Ecell, shown alike in every row
    // filled.
    row[1]->Text(g.C_Monit(s));
    row[2]->Text(g.C_Trans(s));
    row[3]->Text(g.C_Wav(s));
    row[4]->Text(g.C_Dist(s));
    row[5]->Text(plainText(g.Ecell));
    row[6]->Text(g.C_Centre(s));
    row[7]->Text(g.C_Centre(s + 20));
    row[8]->Text(g.C_Centre(s + 40));
    row[9]->Text(g.C_Thick(s));
}

// The last data row shown: NbSamples, at most 15 (-1 when there is no data file). More data files
// (a serial run) stay out of the rows and out of the 20 slots.
int lastDataRow() {
    // The second bound keeps the slot Nbc + k + 1 at 20 or below: with Nbc 4 the last row may be
    // 15, with Nbc 6 only 13.
    return std::min(std::clamp<int>(g.NbSamples, -1, kDataRows - 1), 19 - g.Nbc);
}

// One data file of several is the input (a serial run treats its files one at a time, each in the first
// data row's place): the rows show that file alone. The other rows keep the files as entered, which the
// first row's file would otherwise be shown beside, a second time once the run has reached it.
void showDataRowsInForce(FEnterData& f) {
    // Row 0 is left as it is. From 17 files on (NbSamples 16) there is nothing to hide, since
    // PosiWindows1 then shows row 0 alone.
    if (g.iDataFile != 1 || g.ndlu != 1 || g.NbSamples < 1 || g.NbSamples >= kDataRows) return;
    for (int k = 1; k < kDataRows; ++k) showRow(dataRow(f, k), false);
}

} // namespace

// A path that ends in "/" gives an empty text.
std::string shortName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int32_t PosiWindows0() {
    log("PosiWindows0 starts");
    FEnterData& f = forms::form<FEnterData>();
    const float sr = g.screenratio;

    // Frame and picture keep a fixed size in pixels on every screen.
    f.FSANS.Move(2800, 700, 11300.0f / sr, 4000.0f / sr);
    // The ratio divides both sizes, so it must not be 0. A picture that fails to load is only
    // logged and the layout goes on.
    f.PctSANS1.Move(240, 240, 11000.0f / sr, 3600.0f / sr);
    const std::string picture = g.CurrentDir + "datv/SANS_corr3.jpg";
    if (!f.PctSANS1.Picture(picture)) log("PosiWindows0 picture not found: " + picture);

    g.dyRow = 420;
    // Read back from the frame after its Move, so it follows the screen ratio: with a ratio of 1
    // it is 700 + 4000 + 420 = 5120.
    g.ytopRows = I(static_cast<float>(f.FSANS.Top() + f.FSANS.Height() + g.dyRow));

    // The empty-beam row is neither placed here nor shown by PosiWindows1, though Enterdatainit
    // still fills its boxes.
    showRow(emptyBeamRow(f), false);
    f.EmptyBNa.Visible(false);
    f.EmptyBNa.Left(200);

    placeRow(backgroundRow(f));
    placeRow(referenceRow(f));
    placeRow(calibrationRow(f));
    for (int k = 0; k < kDataRows; ++k) {
        const Row row = dataRow(f, k);
        placeRow(row);
        f.NData[k].Alignment(1);
        showRow(row, false);
    }
    f.DataFileName.Visible(false);
    f.DataFileName.Left(200);
    f.RefFNa.Left(200);
    f.CalFNa.Left(200);

    // The labels copy the place and size of the first data row, so this has to come after the loop
    // that places it. Their tops wait for PosiWindows1.
    const Row first = dataRow(f, 0);
    const auto labels = columnLabels(f);
    for (int c = 0; c < kColumns; ++c)
        labels[c]->Move(first[c]->Left(), labels[c]->Top(), first[c]->Width(), first[c]->Height());
    // The thickness label reaches 200 beyond its box on both sides: from 14620 to 16020, still
    // clear of the radius column that ends at 14220.
    f.Lthick.Left(f.ThData1[0].Left() - 200);
    f.Lthick.Width(f.ThData1[0].Width() + 400);

    showRow(backgroundRow(f), false);
    showRow(referenceRow(f), false);
    showRow(calibrationRow(f), false);
    f.EmptyCNa.Visible(false);
    f.RefFNa.Visible(false);
    f.CalFNa.Visible(false);
    log("PosiWindows0 ends");
    return 0;
}

// The four correction rows fill indexes 0 to 39, so column c of data row k is at 40 + 10 * k + c:
// the monitor of data row 2 is box 61. The pointers belong to the form and last no longer than it
// does.
std::vector<forms::TextBox*> fileRowBoxes(FEnterData& f) {
    std::vector<forms::TextBox*> boxes;
    for (const Row& row : {referenceRow(f), calibrationRow(f), backgroundRow(f), emptyBeamRow(f)})
        boxes.insert(boxes.end(), row.begin(), row.end());
    for (int k = 0; k < kDataRows; ++k) {
        const Row row = dataRow(f, k);
        boxes.insert(boxes.end(), row.begin(), row.end());
    }
    return boxes;
}

// The rows below do not move up here; the gap closes when PosiWindows1 runs again with the flag at
// 0.
void clearRole(FEnterData& f, int slot) {
    int16_t* const flags[] = {&g.iRefFile, &g.iCalFile, &g.iBckFile};
    const Row rows[] = {referenceRow(f), calibrationRow(f), backgroundRow(f)};
    forms::CommandButton* const buttons[] = {&f.RefFNa, &f.CalFNa, &f.EmptyCNa};
    if (slot < 1 || slot > 3) return;
    *flags[slot - 1] = 0;
    g.C_fn(slot).clear();
    g.nc(slot).clear();
    // Numbers and their text twins are cleared together: Enterdatainit fills the boxes from the
    // texts, so a text left behind would bring the old value back to the screen.
    for (Array1<float>* values : {&g.Monit, &g.Trans, &g.Wav, &g.Dist, &g.Thick}) (*values)(slot) = 0;
    for (Array1<std::string>* texts : {&g.C_Monit, &g.C_Trans, &g.C_Wav, &g.C_Dist, &g.C_Thick})
        (*texts)(slot).clear();
    // X, Y and radius of the slot: for the calibration, indexes 2, 22 and 42.
    for (int k : {0, 20, 40}) {
        g.Centre(slot + k) = 0;
        g.C_Centre(slot + k).clear();
    }
    for (forms::TextBox* box : rows[slot - 1]) box->Text("");
    showRow(rows[slot - 1], false);
    buttons[slot - 1]->Visible(false);
}

// Can be run again after every change of the files, as all tops are computed afresh from the frame
// and the role flags. The flags are added up as row counts, so they must be 0 or 1.
int32_t PosiWindows1() {
    log("PosiWindows1 starts");
    FEnterData& f = forms::form<FEnterData>();
    g.dyRow = 420;
    g.ytopLabels = I(static_cast<float>(f.FSANS.Top() + f.FSANS.Height() + 100));

    const std::string nl = "\n\r";
    const std::array<std::string, kColumns> captions{"Filename",
                                                     "monitor",
                                                     "transmission",
                                                     "wavelength" + nl + "\xC3\x85",
                                                     "SD_distance" + nl + "mm",
                                                     "cell" + nl + "mm",
                                                     "centre_X",
                                                     "centre_Y",
                                                     "beam catcher" + nl + "radius",
                                                     "sample thickness" + nl + "mm"};
    const auto labels = columnLabels(f);
    for (int c = 0; c < kColumns; ++c) {
        labels[c]->Top(g.ytopLabels);
        labels[c]->Caption(captions[c]);
        labels[c]->Visible(true);
    }

    // Only shows: a row is hidden by the file choice and the removal of files.
    if (g.iRefFile == 1) {
        showRow(referenceRow(f), true);
        f.RefFNa.Visible(true);
    }
    if (g.iCalFile == 1) {
        showRow(calibrationRow(f), true);
        f.CalFNa.Visible(true);
    }
    if (g.iBckFile == 1) {
        showRow(backgroundRow(f), true);
        f.EmptyCNa.Visible(true);
    }
    const int m = lastDataRow();
    if (g.iDataFile == 1) {
        if (g.NbSamples > 15) {
            showRow(dataRow(f, 0), true);
            // A serial run: the rows show its first file. One going on keeps its place in the list.
            if (!serialRunGoesOn()) g.nseqrank = 1;
        } else {
            for (int k = 0; k <= m; ++k) showRow(dataRow(f, k), true);
        }
        // Has to follow the loop above, which has just shown the rows it hides.
        showDataRowsInForce(f);
    }

    // Every role chosen pushes the next ones down one row. With L 4800, d 420, a reference and a
    // background but no calibration, the reference is at 5220 and the background at 5640; the
    // calibration row gets 5640 too, which does not matter while it is hidden. T is then 4800 + 4
    // * 420 = 6480.
    const int L = g.ytopLabels;
    const int d = g.dyRow;
    rowTop(referenceRow(f), L + d);
    rowTop(calibrationRow(f), L + d * (1 + g.iRefFile));
    rowTop(backgroundRow(f), L + d * (1 + g.iRefFile + g.iCalFile));
    f.RefFNa.Top(L + d);
    f.CalFNa.Top(L + d * (1 + g.iRefFile));
    f.EmptyCNa.Top(L + d * (1 + g.iRefFile + g.iCalFile));
    // One empty row between the correction rows and the data rows.
    const int T = L + d * (2 + g.iRefFile + g.iCalFile + g.iBckFile);
    for (int k = 0; k <= m; ++k) rowTop(dataRow(f, k), T + k * d);
    // The first free place under the data rows: T itself when m is -1, and 6480 + 3 * 420 = 7740
    // for three files in the example above.
    g.ytopRows = static_cast<int16_t>(T + (m + 1) * d);
    f.DataFileName.Top(T);

    // The buttons go down the left margin, one row apart, beside the data rows. From a left of 200
    // the widest one set here, 1.5 * 1600, ends at 2600, just before the file names at 2670.
    const double left = f.DataFileName.Left();
    const double width = 1600;
    f.DataFileName.Width(width);
    f.CDeleteFile.Move(left, T + d, width, f.CDeleteFile.Height());
    f.CreadFilesOKDraw.Move(left, T + 2 * d, 1.5 * width, f.CreadFilesOKDraw.Height());
    f.CreadFilesOK.Move(left, T + 3 * d, 1.2 * width, f.CreadFilesOK.Height());
    f.CReadFiles.Move(left, T + 4 * d, width, f.CReadFiles.Height());
    f.EnterDataOK.Move(left, T + 5 * d, width, f.EnterDataOK.Height());
    // Takes its left from EnterDataOK, so that button must have been moved first.
    f.EnterdataOKP.Move(f.EnterDataOK.Left() + width, T + 5 * d);

    const int32_t blue = forms::RGB(0, 150, 255);
    for (forms::CommandButton* b :
         {&f.CreadFilesOKDraw, &f.CreadFilesOK, &f.CReadFiles, &f.EnterDataOK, &f.EnterdataOKP})
        b->BackColor(blue);
    log("PosiWindows1 ends");
    return 0;
}

// Overwrites whatever the boxes hold with the arrays, so values typed but not yet taken into the
// arrays are lost from the screen.
int16_t Enterdatainit() {
    log("In Enterdatainit  start");
    FEnterData& f = forms::form<FEnterData>();

    // Slots of the arrays: reference 1, calibration 2, background 3, cadmium (empty beam) 4.
    const Row empty = emptyBeamRow(f);
    empty[0]->Text(g.C_fn(4));
    fillRow(empty, 4);
    const Row background = backgroundRow(f);
    background[0]->Text(g.C_fn(3));
    fillRow(background, 3);
    const Row reference = referenceRow(f);
    reference[0]->Text(g.C_fn(1));
    fillRow(reference, 1);
    const Row calibration = calibrationRow(f);
    calibration[0]->Text(g.C_fn(2));
    fillRow(calibration, 2);

    // The same bound as in PosiWindows1, so the rows filled are the rows given a place. Boxes of
    // later rows keep their old texts.
    const int m = lastDataRow();
    log("In Enterdatainit  nbs=" + plainText(m));
    for (int k = 0; k <= m; ++k) {
        const int s = g.Nbc + k + 1;
        const Row row = dataRow(f, k);
        row[0]->Text(shortName(g.C_fn(s)));
        fillRow(row, s);
    }
    showDataRowsInForce(f);
    log("In Enterdatainit  end of text input");

    // Replaces the full paths written above by the file names alone. An empty path needs nothing,
    // its box being empty already; the empty beam keeps its full path.
    if (!g.C_fn(1).empty()) f.NReference.Text(shortName(g.C_fn(1)));
    if (!g.C_fn(2).empty()) f.NCalibration.Text(shortName(g.C_fn(2)));
    if (!g.C_fn(3).empty()) f.NBackground.Text(shortName(g.C_fn(3)));
    log("In Enterdatainit  end");
    return 0;
}
