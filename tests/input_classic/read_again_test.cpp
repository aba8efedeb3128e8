// A file read in the classic input gives the same values however often "Read the files" is clicked and
// whatever file the data row read before: the wavelength and distance are those the file gives, or the
// stored pair when it does not give both (with the stored context), and the boxes show what OK takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "input_classic/fenterdata.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/berlin_fixtures.h"
#include "support/classic_input.h"
#include "support/esrf_fixtures.h"
#include "support/fits_fixtures.h"
#include "support/ill_fixtures.h"
#include "support/orn_fixtures.h"
#include "support/tiff_fixtures.h"

namespace {

// A data file of one source, as a test writes it.
struct SourceFile {
    const char* what;
    const char* source;      // the data source's name in the input form's list
    std::string name;        // under tmp/
    std::string bytes;       // the file
    float wav = 0, dist = 0; // what the file gives, 0 for none
};

std::string numberedItems(int n, const std::string& separator) {
    std::string s;
    for (int k = 1; k <= n; ++k) s += std::to_string(k) + separator;
    return s;
}

std::string fitsBytes(const std::string& dir, const FitsFixture& f) {
    const std::string p = dir + "tmp/scratch.fits";
    writeFits(p, f, [](long c, long r) { return inCorner(c, r, 100, 90) ? 0.0 : 10.0 + c + r; });
    const std::string bytes = readTextFile(p);
    std::filesystem::remove(p);
    return bytes;
}

std::string tiffBytes(const std::string& dir) {
    const std::string p = dir + "tmp/scratch.tif";
    writeGreyTiff(p, 6, 5);
    const std::string bytes = readTextFile(p);
    std::filesystem::remove(p);
    return bytes;
}

// A file of every source the tests write, with the wavelength and distance it gives.
std::vector<SourceFile> sourceFiles(const std::string& dir) {
    std::vector<SourceFile> files;
    OrnRawFile orn; // its trailer gives a wavelength, "Lambda (lecture) =6.05", and no distance
    files.push_back(
        {"ORN, a trailer wavelength", "MOKQ_MO20_(ORN)", "KQ000123.dat", ornRawBytes(orn), 6.05f});

    IllLayout ill;
    ill.values.assign(16, "3");
    ill.wavelength = 5;
    ill.distance = 3;
    files.push_back({"ILL, both", "D11_D22_(ILL)", "012345", illFile(ill), 5, 3000});

    EsrfLayout noWav = esrfImage(4, 4, std::vector<double>(16, 2.0));
    noWav.erase("WaveLength");
    files.push_back({"ESRF without WaveLength", "ID01_ID02_(ESRF)", "nowav.edf", esrfBytes(noWav), 0, 2500});
    EsrfLayout noDist = esrfImage(4, 4, std::vector<double>(16, 2.0));
    noDist.erase("SampleDistance");
    files.push_back({"ESRF without SampleDistance", "ID01_ID02_(ESRF)", "nodist.edf", esrfBytes(noDist), 1});

    FitsFixture fits;
    fits.numbers = {{"WAVELENG", 8}, {"MONITOR", 5000}};
    files.push_back({"FITS, WAVELENG 8", "FIT", "camera.fits", fitsBytes(dir, fits), 8});

    files.push_back({"TIFF", "TIFF", "image.tif", tiffBytes(dir)});

    BerlinMapLayout ber;
    std::erase_if(ber.header, [](const auto& line) { return line.first == "SD"; });
    ber.values.assign(64 * 64, 4.0);
    files.push_back({"Berlin without SD", "QN-KWE_Berlin", "D0012345.001", berlinMapText(ber), 6.05f});

    BerlinHeader curveHeader = {{"FileName", "D0012345.003"}, {"Lambda", "7.5"}, {"SD", "1.5"}};
    std::vector<double> x, y, e;
    for (int k = 1; k <= 20; ++k) {
        x.push_back(0.01 * k);
        y.push_back(100.0 / k);
        e.push_back(1.0);
    }
    files.push_back({"Berlin_1, both", "Berlin_1", "D0012345.003", berlinCurveText(curveHeader, x, y, e, ","),
                     7.5f, 1500});

    std::string simple;
    for (int k = 1; k <= 20; ++k)
        simple += std::to_string(0.01 * k) + " " + std::to_string(100.0 / k) + " 1\r\n";
    files.push_back({"simple_1D", "simple_1D", "curve.txt", simple});

    files.push_back({"PNPI", "PNPI", "pnpi.txt", numberedItems(16, "\r\n")});
    files.push_back({"Julich_USANS", "Julich_USANS", "usans.txt", numberedItems(16, "\r\n")});
    std::string julich = "KWS\r\n Mon 1 Monitor_3 counts\r\n 12 34 250000 5\r\nTime Real Live\r\n600 599\r\n"
                         "Detector data field (Data_Field of 16 values\r\n--------\r\n";
    julich += "(  1  2  3  4  5  6  7  8\r\n  9  10  11  12  13  14  15  16\r\nEnd of data\r\n";
    files.push_back({"Julich", "Julich", "julich.dat", julich});
    std::string gkss =
        "<?xml version=\"1.0\"?>\r\n<parameters>\r\n<parameter>\r\n<name>Monitorcounter 1</name>"
        "\r\n<value>123456</value>\r\n</parameter>\r\n<parameter>\r\n<name>Realtime</name>\r\n"
        "<value>600</value>\r\n</parameter>\r\n<parameter>\r\n<name>spectrum</name>\r\n"
        "<type>int</type>\r\n<value>99\r\n" +
        numberedItems(16, "\r\n") + "</value>\r\n</parameter>\r\n</parameters>\r\n";
    files.push_back({"GKSS", "GKSS", "run0042.xml", gkss});
    files.push_back({"CAEP", "CAEP", "caep.txt", numberedItems(16, ",") + "\r\n"});
    std::string caep64;
    for (int r = 1; r <= 64; ++r) {
        for (int c = 1; c <= 64; ++c) caep64 += (c > 1 ? " " : "") + std::to_string(r + c);
        caep64 += "\r\n";
    }
    files.push_back({"CAEP64", "CAEP64", "caep64.txt", caep64});
    return files;
}

// The input form without files, as a user meets it.
class ReadAgainTest : public ClassicSampleTest {
protected:
    // A file choice makes the program directory the current one; the next test gets its own.
    void SetUp() override {
        if (cwd.empty()) cwd = std::filesystem::current_path();
        ClassicSampleTest::SetUp();
        g.iRefFile = g.iCalFile = g.iBckFile = g.iDataFile = 0;
        for (int s = 1; s <= 20; ++s) g.C_fn(s).clear();
        g.ndlu = 0;
    }
    void TearDown() override {
        std::filesystem::current_path(cwd);
        ClassicSampleTest::TearDown();
    }
    // The program as it starts, with the context source `context`.
    void fresh(const std::string& context) {
        std::filesystem::current_path(cwd);
        ClassicSampleTest::TearDown();
        SetUp();
        f->CWDC.Text(context);
        f->CWDC_Click();
    }
    // The file chosen as the one data file with its source (in place of the one before), and read `times`
    // times.
    void read(const SourceFile& file, int times = 1) {
        write("tmp/" + file.name, file.bytes);
        if (g.iDataFile == 1) {
            f->CDeleteFile_Click();
            f->NData_Click(0);
            forms::clearMessages();
        }
        f->Datatype.Text(file.source);
        f->Datatype_Click();
        forms::queueOpenFile({path("tmp/" + file.name)});
        f->CInSample_Click();
        for (int k = 0; k < times; ++k) f->CReadFiles_Click();
        ASSERT_TRUE(f->EnterDataOK.Visible()) << file.what << " was not read: " << said();
    }
    static std::string said() {
        std::string all;
        for (const std::string& m : forms::shownMessages()) all += m + " | ";
        return all;
    }
    // Every value of data file 1, its header texts, the cell size and the boxes of its row.
    std::string slotAndRow() const {
        const int s = g.Nbc + 1;
        std::ostringstream out;
        out << "monitor " << g.Monit(s) << " '" << g.C_Monit(s) << "' time " << g.countTime(s) << " trans "
            << g.Trans(s) << " '" << g.C_Trans(s) << "' thick " << g.Thick(s) << " '" << g.C_Thick(s) << "' "
            << wavDist() << " centre " << g.Centre(s) << " '" << g.C_Centre(s) << "' " << g.Centre(s + 20)
            << " '" << g.C_Centre(s + 20) << "' radius " << g.Centre(s + 40) << " '" << g.C_Centre(s + 40)
            << "' cell " << g.Ecell << "\nheader";
        for (int k = 1; k <= 10; ++k) out << " '" << g.C_Cartit((k - 1) * 25 + s) << "'";
        out << "\nboxes";
        for (forms::TextBox* box : {&f->Mdata1[0], &f->TData1[0], &f->WData1[0], &f->DData1[0], &f->CData1[0],
                                    &f->CentrXData[0], &f->CentrYData[0], &f->CentrSData[0], &f->ThData1[0]})
            out << " '" << box->Text() << "'";
        return out.str();
    }
    // Each box of data file 1's row reads, as OK reads it, as the value the slot holds.
    void expectBoxesShowTheValues(const SourceFile&) const {
        const int s = g.Nbc + 1;
        const std::pair<forms::TextBox*, float> boxes[] = {{&f->Mdata1[0], g.Monit(s)},
                                                           {&f->TData1[0], g.Trans(s)},
                                                           {&f->WData1[0], g.Wav(s)},
                                                           {&f->DData1[0], g.Dist(s)},
                                                           {&f->CentrXData[0], g.Centre(s)},
                                                           {&f->CentrYData[0], g.Centre(s + 20)},
                                                           {&f->CentrSData[0], g.Centre(s + 40)},
                                                           {&f->ThData1[0], g.Thick(s)},
                                                           {&f->CData1[0], g.Ecell}};
        for (const auto& [box, value] : boxes)
            EXPECT_EQ(static_cast<float>(valText(box->Text())), value)
                << box->Name() << " '" << box->Text() << "'";
    }
    // The wavelength and distance of data file 1, values, texts and boxes.
    std::string wavDist() const {
        const int s = g.Nbc + 1;
        std::ostringstream out;
        out << "wav " << g.Wav(s) << " '" << g.C_Wav(s) << "' '" << f->WData1[0].Text() << "' dist "
            << g.Dist(s) << " '" << g.C_Dist(s) << "' '" << f->DData1[0].Text() << "'";
        return out.str();
    }
    std::filesystem::path cwd;
};

} // namespace

// Each file read once and twice, then after a file of another source that gives a wavelength and a
// distance of its own: the same values and boxes. With the stored context a file that does not give both
// takes the stored pair (6 and 2000 as shipped); with "data_file" each takes what it gives.
TEST_F(ReadAgainTest, AFileGivesTheSameValuesOnEveryRead) {
    const std::vector<SourceFile> files = sourceFiles(dir);
    const SourceFile& ill = files[1];
    const SourceFile esrf{"ESRF, both",
                          "ID01_ID02_(ESRF)",
                          "both.edf",
                          esrfBytes(esrfImage(4, 4, std::vector<double>(16, 2.0))),
                          1,
                          2500};
    // An ORN file that gives a transmission of 0.6, a thickness of 0.3, a monitor and a centre, and a FITS
    // file that gives a monitor, a centre and a beam-catcher radius.
    OrnRawFile orn;
    orn.header.monitorText = "   77000";
    orn.header.x0 = "0060";
    orn.header.y0 = "0061";
    orn.trailer = "\r\nThickness Sample =0.3\r\nTransmission =0.6\r\nLambda (lecture) =5.5\r\n";
    const SourceFile ornOther{"ORN, transmission 0.6, thickness 0.3", "MOKQ_MO20_(ORN)", "KQ000777.dat",
                              ornRawBytes(orn)};
    FitsFixture cards;
    cards.numbers = {{"MONITOR", 9000}, {"CRPIX1", 40}, {"CRPIX2", 41}, {"BEAMTP", 7}, {"WAVELENG", 9}};
    const SourceFile fitsOther{"FITS, CRPIX, BEAMTP and MONITOR", "FIT", "cards.fits", fitsBytes(dir, cards),
                               9};
    for (const std::string context : {"stored_values", "data_file"})
        for (const SourceFile& file : files) {
            SCOPED_TRACE(file.what + std::string(", ") + context);
            fresh(context);
            read(file);
            const std::string once = slotAndRow();
            f->CReadFiles_Click();
            EXPECT_EQ(slotAndRow(), once) << "read twice";
            // The rule for this file.
            const bool both = file.wav != 0 && file.dist != 0;
            const int s = g.Nbc + 1;
            if (context == "stored_values") {
                EXPECT_EQ(g.Wav(s), both ? file.wav : 6.0f);
                EXPECT_EQ(g.Dist(s), both ? file.dist : 2000.0f);
            } else {
                EXPECT_EQ(g.Wav(s), file.wav);
                EXPECT_EQ(g.Dist(s), file.dist);
            }
            const std::string alone = wavDist();
            expectBoxesShowTheValues(file);

            // After files that give every value of the row the file may not give (a transmission, a
            // thickness, a monitor, a centre, a beam-catcher radius, a wavelength and a distance): the
            // whole row is the file's alone, values, texts and boxes.
            const SourceFile& other = &file == &ill ? esrf : ill;
            for (const SourceFile* before : {&other, &ornOther, &fitsOther}) {
                fresh(context);
                read(*before);
                read(file);
                EXPECT_EQ(wavDist(), alone) << "after " << before->what;
                EXPECT_EQ(slotAndRow(), once) << "after " << before->what;
                expectBoxesShowTheValues(file);
                EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
            }
        }
}

// A value typed stands for the next read, whatever its text: typed as the very text the read left ("6" over
// the stored 6, "8" over a FITS file's 8), it was taken for the read's and lost (the box emptied, the
// wavelength 0 on every later read).
TEST_F(ReadAgainTest, AValueTypedStandsWhateverItsText) {
    const std::vector<SourceFile> files = sourceFiles(dir);
    const SourceFile &orn = files[0], &fits = files[4];
    OrnRawFile noWavelength;
    noWavelength.trailer = "\r\nThickness Sample =0.1\r\nTransmission =0.85\r\n";
    const SourceFile ornAlone{"ORN without a wavelength", "MOKQ_MO20_(ORN)", "KQ000124.dat",
                              ornRawBytes(noWavelength)};
    const int s = g.Nbc + 1;
    const auto typeWavelength = [&](const std::string& text) {
        f->WData1[0].Text(text);
        int enter = 13;
        f->WData1_KeyPress(0, enter);
    };
    for (const std::string typed : {"6", "6.0", "7"}) {
        SCOPED_TRACE("stored_values, " + typed + " typed over the stored 6");
        fresh("stored_values");
        read(ornAlone);
        ASSERT_EQ(f->WData1[0].Text(), "6");
        typeWavelength(typed);
        for (int k = 0; k < 3; ++k) {
            f->CReadFiles_Click();
            EXPECT_EQ(g.Wav(s), std::stof(typed)) << "read " << k + 1;
            EXPECT_EQ(f->WData1[0].Text(), typed);
        }
    }
    for (const std::string typed : {"8", "7"}) {
        SCOPED_TRACE("data_file, " + typed + " typed after a FITS file that gave 8");
        fresh("data_file");
        read(fits);
        ASSERT_EQ(f->WData1[0].Text(), "8");
        typeWavelength(typed);
        f->CDeleteFile_Click();
        f->NData_Click(0);
        f->Datatype.Text(orn.source);
        f->Datatype_Click();
        write("tmp/" + ornAlone.name, ornAlone.bytes);
        forms::queueOpenFile({path("tmp/" + ornAlone.name)});
        f->CInSample_Click();
        f->CReadFiles_Click();
        EXPECT_EQ(g.Wav(s), std::stof(typed));
        EXPECT_EQ(f->WData1[0].Text(), typed);
    }
    forms::clearMessages();
}

// The FITS file and the ORN file with a trailer wavelength read once, twice and after a file of another
// source, then confirmed: the history recorded replays in a fresh program with the wavelength and distance
// the input took.
TEST_F(ReadAgainTest, TheHistoryOfACompletedReadReplaysTheSame) {
    const std::vector<SourceFile> files = sourceFiles(dir);
    const SourceFile& ill = files[1];
    for (const SourceFile& file : {files[0], files[4]})
        for (const int way : {1, 2, 3}) {
            SCOPED_TRACE(file.what + std::string(way == 3 ? ", after an ILL file" : ", read ") +
                         (way == 3 ? "" : std::to_string(way)));
            fresh("stored_values");
            if (way == 3) read(ill);
            read(file, way == 2 ? 2 : 1);
            const int s = g.Nbc + 1;
            EXPECT_EQ(g.Wav(s), 6.0f);
            EXPECT_EQ(g.Dist(s), 2000.0f);
            f->EnterDataOK_Click();
            ASSERT_EQ(forms::shownMessages(), std::vector<std::string>{});
            const std::string live = wavDist();
            const std::string history = readTextFile(g.histoPath);
            EXPECT_NE(history.find(" 6 2000 "), std::string::npos) << history;
            const std::vector<std::string> said =
                replayInFreshProgram(history, [&] { write("tmp/" + file.name, file.bytes); });
            EXPECT_EQ(said, std::vector<std::string>{});
            f = &forms::form<FEnterData>();
            EXPECT_EQ(wavDist(), live);
        }
}
