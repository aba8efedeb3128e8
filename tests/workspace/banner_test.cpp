#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include "app/form1.h"
#include "app/numeric_text.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/banner.h"
#include "workspace/form3.h"

// The table on a 96 dpi screen 1080 pixels high (form3ratio 1): rows 16 pixels apart from y = 16,
// columns at x = 15, 215 and 375.
class BannerTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        write("datv/MapIntensityType.txt", "I\r\n");
        write("datv/MapPalName.txt", "TK_13.pal\r\n");
        forms::clearMessages();
        w = &forms::form<Form3>();
    }

    // Data file d (element Nbc + d) with its header texts.
    static void dataFile(int d, const std::string& name, const std::string& sample) {
        const int e = g.Nbc + d;
        g.C_fn(e) = "/data/runs/" + name;
        header(1, e) = name;
        header(3, e) = sample;
        g.C_Centre(e) = std::to_string(60 + d) + ".5";
        g.C_Centre(e + 20) = std::to_string(70 + d) + ".25";
    }
    static std::string& header(int k, int e) { return g.C_Cartit((k - 1) * 25 + e); }
    static void firstFileHeader() {
        const int e = g.Nbc + 1;
        header(2, e) = "PAXY 2018";
        header(4, e) = "run 12";
        header(5, e) = "15-Mar-18";
        header(6, e) = "09:07";
        header(8, e) = "3600";
        g.Monit(e) = 1000000;
        g.C_Wav(e) = "6";
        g.C_Dist(e) = "2.5";
        g.C_Centre(e + 40) = "4";
        g.Ecell = 0.5f;
        g.Imax = 1234.4f;
        g.Imin = 2;
        g.dataav = 12.25f;
    }

    // Captions of labels 0 .. last. Whole-number columns take FD2's text as it stands.
    std::vector<std::string> captions(int last) const {
        std::vector<std::string> c;
        for (int i = 0; i <= last; ++i) c.push_back(w->Lwc1[i].Caption());
        return c;
    }
    void expectAt(int label, double left, int row) const {
        SCOPED_TRACE(label);
        EXPECT_NEAR(w->Lwc1[label].Left(), left, 1e-4);
        EXPECT_EQ(w->Lwc1[label].Top(), 16 * row + 16);
    }

    Form3* w = nullptr;
};

TEST_F(BannerTest, BannerAndGrid) {
    EXPECT_EQ(w->Lbanner.Caption(), "VRAQ  version: _July_29, 2022  15/03/2018 09:07  ");
    EXPECT_EQ(w->Lbanner.Left(), 10);
    EXPECT_EQ(w->Lbanner.Top(), 0);
    EXPECT_EQ(w->Lbanner.Width(), 400);
    EXPECT_EQ(w->Lbanner.Height(), 15);
    EXPECT_EQ(g.dyRow, 16);
    EXPECT_EQ(w->Lbanner.FontName(), "Arial");

    // Three rows of boxes, 6 pixels apart, beside the "centre" labels' column.
    for (int k = 0; k <= 2; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(w->TWC1_12.exists(k) && w->TWC1_13.exists(k) && w->TWC1_14.exists(k));
        EXPECT_EQ(w->TWC1_12[k].Left(), 265);
        EXPECT_EQ(w->TWC1_13[k].Left(), 315);
        EXPECT_EQ(w->TWC1_14[k].Left(), 415);
        EXPECT_EQ(w->TWC1_14[k].Width(), 50);
        EXPECT_EQ(w->TWC1_14[k].Height(), 15); // a table row, not 6 pixels: the values must be readable
        EXPECT_FALSE(w->TWC1_14[k].Visible());
    }
    for (int i = 20; i <= 23; ++i) expectAt(i, 375, i - 19);

    g.processName = "st20180301_1200.txt";
    EXPECT_EQ(bannerForm3(), 0);
    EXPECT_EQ(w->Lbanner.Caption(),
              "VRAQ  version: _July_29, 2022  15/03/2018 09:07     process=st20180301_1200.txt");
}

TEST_F(BannerTest, OneDataFile) {
    g.ndlu = 1;
    g.idsource = 5; // "TIFF": sample lines with their label
    dataFile(1, "S0123.tif", "silica 20 nm");
    firstFileHeader();
    g.imult = 5; // embedding with forced ratios: the factor box shows the ratio
    g.angsolr(1) = 1.5f;
    EXPECT_EQ(WC1(), 0);

    const std::vector<std::string> expected = {
        "Filename   S0123.tif", "Experiment PAXY 2018", "Sample    silica 20 nm", "", "", "     run 12",
        "Date       15-Mar-18", "Time         09:07", "Duration 3600     ", "Monitor   1000000  ",
        // column 2
        "Wavelength 6", "Distance   2.5", "centre   ", "Beam size 4", "Cell size 0.50",
        "Maximum    " + FD2(1234.4f, 10, 0), "Average    12.25", "Minimum    " + FD2(2, 10, 0), "", ""};
    EXPECT_EQ(captions(19), expected);
    for (int i = 0; i <= 19; ++i) EXPECT_TRUE(w->Lwc1[i].Visible()) << i;
    for (int i = 20; i <= 24; ++i) EXPECT_FALSE(w->Lwc1[i].Visible()) << i;
    expectAt(0, 15, 0);
    expectAt(9, 15, 9);
    expectAt(10, 215, 0);
    expectAt(19, 215, 9);

    // One row of boxes, on the "centre" row.
    EXPECT_EQ(w->TWC1_12[0].Top(), w->Lwc1[12].Top());
    EXPECT_EQ(w->TWC1_12[0].Text(), "61.5");
    EXPECT_EQ(w->TWC1_13[0].Text(), "71.25");
    EXPECT_TRUE(w->TWC1_12[0].Visible());
    EXPECT_TRUE(w->TWC1_13[0].Visible());
    EXPECT_TRUE(w->TWC1_14[0].Visible()); // embedding with forced ratios
    EXPECT_EQ(w->TWC1_14[0].Text(), "1.5");
    EXPECT_FALSE(w->TWC1_12[1].Visible());
}

// A map without a non-zero cell (the empty cell corrected by itself) has no range: the table showed the
// search's starting limits, a maximum of -1E+10 and a minimum of 1E+11, for a map of zeros.
TEST_F(BannerTest, AMapOfZerosShowsARangeOf0) {
    g.ndlu = 1;
    dataFile(1, "F0012.dat", "empty cell");
    firstFileHeader();
    g.Imax = -1e10f;
    g.Imin = 1e11f;
    g.dataav = 0;
    EXPECT_EQ(WC1(), 0);
    const std::vector<std::string> captions = this->captions(19);
    const std::vector<std::string> range(captions.begin() + 15, captions.begin() + 18);
    EXPECT_EQ(range, (std::vector<std::string>{"Maximum    " + FD2(0, 10, 0), "Average    0.00",
                                               "Minimum    " + FD2(0, 10, 0)}));
}

TEST_F(BannerTest, ThreeDataFilesShowTwoCentresAndThreeSamples) {
    g.ndlu = 3;
    g.idsource = 1; // the laboratory's own files: each sample line starts with its file name
    dataFile(1, "F0012.dat", "water");
    dataFile(2, "F0013.dat", "silica");
    dataFile(3, "F0014.dat", "latex");
    firstFileHeader();
    g.imult = 3;
    EXPECT_EQ(WC1(), 0);

    const std::vector<std::string> expected = {
        "Filename   F0012.dat", "Experiment PAXY 2018", "F0012.dat water", "F0013.dat silica",
        "F0014.dat latex", "", "     run 12", "Date       15-Mar-18", "Time         09:07",
        "Duration 3600     ", "Monitor   1000000  ",
        // column 2, from label 11
        "Wavelength 6", "Distance   2.5", "centre   ", "centre   ", "Beam size 4", "Cell size 0.50",
        "Maximum    " + FD2(1234.4f, 10, 0), "Average    12.25", "Minimum    " + FD2(2, 10, 0), ""};
    EXPECT_EQ(captions(20), expected);
    expectAt(10, 15, 10);
    expectAt(11, 215, 0);
    expectAt(20, 215, 9);
    EXPECT_TRUE(w->Lwc1[20].Visible());

    for (int k = 0; k <= 1; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(w->TWC1_12[k].Top(), w->Lwc1[13 + k].Top());
        EXPECT_EQ(w->TWC1_13[k].Top(), w->Lwc1[13 + k].Top());
        EXPECT_EQ(w->TWC1_12[k].Text(), std::to_string(61 + k) + ".5");
        EXPECT_TRUE(w->TWC1_13[k].Visible());
        EXPECT_FALSE(w->TWC1_14[k].Visible()); // not the embedding with forced ratios
    }
    EXPECT_FALSE(w->TWC1_12[2].Visible());
    EXPECT_EQ(w->TWC1_12[2].Text(), "");
}

TEST_F(BannerTest, FileNameDurationAndMonitorTexts) {
    g.ndlu = 1;
    g.idsource = 5;
    dataFile(1, "S0123.tif", "");
    const int e = g.Nbc + 1;
    struct Case {
        std::string field1, duration;
        float monitor;
        std::string filename, durationLine, monitorLine;
    } cases[] = {
        {"fifteen_chars_x", "3600", 1000000, "Filename   S0123.tif", "Duration 3600     ",
         "Monitor   1000000  "},
        {"sixteen_chars_xx", "", 0, "sixteen_chars_xx", "Duration ", "Monitor   "},
        {"", "0", 2.5f, "Filename   S0123.tif", "Duration 0         ", "Monitor   2        "},
        {"", "123456789", 12345678, "Filename   S0123.tif", "Duration 123456789", "Monitor   12345678 "},
        {"", "long", 7, "Filename   S0123.tif", "Duration long", "Monitor   7        "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field1 + "|" + c.duration);
        header(1, e) = c.field1;
        header(8, e) = c.duration;
        g.Monit(e) = c.monitor;
        WC1();
        EXPECT_EQ(w->Lwc1[0].Caption(), c.filename);
        EXPECT_EQ(w->Lwc1[8].Caption(), c.durationLine);
        EXPECT_EQ(w->Lwc1[9].Caption(), c.monitorLine);
    }
}

TEST_F(BannerTest, TransmissionLines) {
    struct Line {
        int label;
        std::string caption;
        double left;
        int row;
    };
    struct Case {
        const char* name;
        int ndlu;
        float reference, calibration, background, cadmium;
        std::vector<Line> lines;
    } cases[] = {
        {"background only",
         1,
         0,
         0,
         0.8f,
         0,
         {{20, "Sample trans 0.500", 375, 1}, {21, "Empty trans 0.800 KQbackground.dat", 375, 2}}},
        {"all, two files",
         2,
         0.94f,
         0.52f,
         0.8f,
         0,
         // Each file's sample transmission level with its own sample line and centre boxes (rows 2, 3).
         {{20, "Sample trans 0.500", 375, 2},
          {21, "Sample trans 0.600", 375, 3},
          {22, "Refer  trans 0.940 KQempty_cell.dat", 375, 4},
          {23, "Calibr trans 0.520 KQwater.dat", 375, 5},
          {24, "Calibr average 1.25", 375, 6},
          {25, "Empty trans 0.800 KQbackground.dat", 375, 7}}},
        {"all, one file",
         1,
         0.94f,
         0.52f,
         0.8f,
         0,
         {{20, "Sample trans 0.500", 375, 1},
          {21, "Refer  trans 0.940 KQempty_cell.dat", 375, 2},
          {22, "Calibr trans 0.520 KQwater.dat", 375, 3},
          {23, "Calibr average 1.25", 375, 4},
          {24, "Empty trans 0.800 KQbackground.dat", 375, 5}}},
        {"cadmium only", 1, 0, 0, 0, 0.01f, {{20, "Sample trans 0.500", 375, 1}}},
        {"none", 1, 0, 0, 0, 0, {}},
    };
    g.C_fn(1) = "/data/runs/KQempty_cell.dat";
    g.C_fn(2) = "/data/runs/KQwater.dat";
    g.C_fn(3) = "/data/runs/KQbackground.dat";
    // The names come from the input form's boxes, which show the end of each path; without the form,
    // from the paths, and the table does not load the form.
    for (const bool inputForm : {false, true}) {
        FEnterData* input = nullptr;
        if (inputForm) {
            input = &forms::form<FEnterData>();
            input->NReference.Text("KQempty_cell.dat");
            input->NCalibration.Text("KQwater.dat");
            input->NBackground.Text("KQbackground.dat");
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inputForm ? ", input form" : ""));
            forms::unload<Form3>();
            forms::collectUnloaded();
            w = &forms::form<Form3>();
            g.ndlu = c.ndlu;
            g.Trans(1) = c.reference;
            g.Trans(2) = c.calibration;
            g.Trans(3) = c.background;
            g.Trans(4) = c.cadmium;
            g.Trans(g.Nbc + 1) = 0.5f;
            g.Trans(g.Nbc + 2) = 0.6f;
            g.calav = 1.25f;
            if (input)
                for (forms::TextBox* box : {&input->TReference, &input->TCalibration, &input->TEmptyBeam})
                    box->Text("untouched");
            WC1();
            std::vector<bool> shown(26, false);
            for (const Line& l : c.lines) {
                EXPECT_EQ(w->Lwc1[l.label].Caption(), l.caption);
                EXPECT_TRUE(w->Lwc1[l.label].Visible()) << l.label;
                expectAt(l.label, l.left, l.row);
                shown[l.label] = true;
            }
            // Labels the lines did not take stay hidden.
            for (int i = 20; i <= 24; ++i) EXPECT_TRUE(shown[i] || !w->Lwc1[i].Visible()) << i;
            // The input form's transmission boxes take the values of the lines shown.
            if (input) {
                auto expected = [](float t) { return t != 0 ? plainText(t) : std::string("untouched"); };
                EXPECT_EQ(input->TReference.Text(), expected(c.reference));
                EXPECT_EQ(input->TCalibration.Text(), expected(c.calibration));
                EXPECT_EQ(input->TEmptyBeam.Text(), expected(c.background));
            } else {
                EXPECT_FALSE(forms::isLoaded<FEnterData>());
            }
        }
    }
}

// What the user sees on a 1600 x 1000 screen through the several-files modes: no box over a line of the
// table, no line under the results panel, and no line left over from an earlier reading.
TEST_F(BannerTest, EveryLineReadsInEverySeveralFilesMode) {
    forms::unload<Form3>();
    forms::unload<Form1>();
    forms::collectUnloaded();
    forms::setScreen({15, 15, 1600 * 15, 1000 * 15});
    forms::form<Form1>();
    w = &forms::form<Form3>();
    ASSERT_LT(g.form3ratio, 1.0f);

    dataFile(1, "KQsphere.dat", "spheres R150");
    dataFile(2, "KQempty_cell.dat", "empty cell");
    firstFileHeader();
    g.idsource = 1;
    g.C_fn(1) = "/data/KQempty_cell.dat";
    g.C_fn(2) = "/data/KQwater.dat";
    g.C_fn(3) = "/data/KQbackground.dat";
    g.Trans(1) = 0.94f;
    g.Trans(2) = 0.52f;
    g.Trans(3) = 1;
    g.Trans(g.Nbc + 1) = 0.83f;
    g.Trans(g.Nbc + 2) = 0.94f;
    g.calav = 369.44f;
    g.angsolr(1) = g.angsolr(2) = 1;

    const auto check = [this](const char* what) {
        SCOPED_TRACE(what);
        std::vector<const forms::Label*> lines;
        std::vector<const forms::Control*> boxes;
        std::vector<std::string> captions;
        for (auto& [i, l] : w->Lwc1)
            if (l->Visible() && !l->Caption().empty()) {
                lines.push_back(l.get());
                if (l->Caption() != "centre   ") captions.push_back(l->Caption());
            }
        for (auto* a : {&w->TWC1_12, &w->TWC1_13, &w->TWC1_14})
            for (auto& [k, b] : *a)
                if (b->Visible()) boxes.push_back(b.get());
        const QRect panel = w->ModelDescriptor.widget()->geometry();
        for (const forms::Label* l : lines) {
            // The text of the line (a box may stand in the empty end of a "centre" line).
            QRect r = l->widget()->geometry();
            r.setWidth(
                QFontMetrics(l->widget()->font()).horizontalAdvance(QString::fromStdString(l->Caption())));
            EXPECT_FALSE(r.intersects(panel)) << l->Caption();
            for (const forms::Control* b : boxes)
                EXPECT_FALSE(r.intersects(b->widget()->geometry()))
                    << b->Name() << b->Index() << " over " << l->Caption();
        }
        std::sort(captions.begin(), captions.end());
        EXPECT_EQ(std::adjacent_find(captions.begin(), captions.end()), captions.end()) << "a line twice";
    };

    // Two files embedded with forced ratios: the two ratio boxes beside the centres.
    g.ndlu = 2;
    g.imult = 5;
    WC1();
    EXPECT_TRUE(w->TWC1_14[1].Visible());
    check("embedded, forced ratios");
    // Side by side, then added into one: the second file's boxes and lines go.
    g.imult = 2;
    WC1();
    EXPECT_FALSE(w->TWC1_14[0].Visible());
    check("side by side");
    g.imult = 3;
    g.ndlu = 1;
    WC1();
    EXPECT_FALSE(w->TWC1_12[1].Visible());
    EXPECT_FALSE(w->TWC1_13[1].Visible());
    check("added");
}

// A correction file's name longer than the room left of the model descriptor: the line is not broken at
// the blank before the name (its second line would be hidden, and the name with it). It shows the start
// of the name on its one line and carries the whole line as its tooltip; a line that fits stays as it is.
TEST_F(BannerTest, ALongCorrectionFileNameStaysOnItsLine) {
    const std::string longName = "KQempty_cell_measured_in_march_2024_second_run.dat";
    const struct {
        std::string name;
        bool fits;
    } cases[] = {{"KQempty_cell.dat", true}, {longName, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g.C_fn(1) = "/data/runs/" + c.name;
        g.ndlu = 1;
        g.Trans(1) = 0.94f;
        g.Trans(g.Nbc + 1) = 0.5f;
        WC1();
        const forms::Label& line = w->Lwc1[21];
        ASSERT_EQ(line.Caption(), "Refer  trans 0.940 " + c.name);
        const auto* shown = static_cast<const QLabel*>(line.widget());
        const QFontMetrics metrics(shown->font());
        const int wrapped =
            metrics.boundingRect(QRect(0, 0, shown->width(), 1 << 20), Qt::TextWordWrap, shown->text())
                .height();
        EXPECT_EQ(wrapped <= shown->height(), c.fits);
        // The name starts on the line's one shown row.
        EXPECT_TRUE(c.fits || !shown->wordWrap());
        EXPECT_EQ(shown->toolTip().toStdString(), c.fits ? "" : line.Caption());
    }
}
