#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/context_files.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/hostile_files.h"
#include "support/program_dir.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kFiles = {"CWavDist.txt", "Csmooth.txt",     "CalMeth.txt",
                                         "IDSource.txt", "MKQWavDist.txt",  "MKQcentre.txt",
                                         "MKQradBC.txt", "WaterFactor.txt", "NbSamples.txt"};

std::string centreLine(const std::vector<std::string>& values) {
    std::string line;
    for (const std::string& v : values) line += v + " ";
    return line;
}

} // namespace

class ContextFilesTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        g.Nbc = 4;
        installed = contents();
    }
    // Every context file, by name, as it is now.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> c;
        for (const std::string& f : kFiles) c[f] = read("datv/" + f);
        return c;
    }
    void restoreInstalled() const {
        for (const auto& [f, text] : installed) write("datv/" + f, text);
    }
    // Every file with a sound value other than its default, so that a test sees which were read.
    void writeMarkers() const {
        write("datv/CWavDist.txt", "data_file\r\n");
        write("datv/Csmooth.txt", " 1 \r\n 5 \r\n");
        write("datv/CalMeth.txt", "line_column\r\n");
        write("datv/IDSource.txt", "D11_D22_(ILL)\r\n3\r\n");
        write("datv/MKQWavDist.txt", "4.5,8000\r\n");
        write("datv/MKQcentre.txt", centreLine(std::vector<std::string>(40, "60")) + "\r\n");
        write("datv/MKQradBC.txt", "3.5 7.5\r\n");
        write("datv/WaterFactor.txt", "W\r\nB=0.5\r\nA=1.2\r\nC=0.9\r\n");
        write("datv/NbSamples.txt", " 12 \r\n");
    }
    // The variables of `file` hold its defaults (those of every file for "every file"), the others the
    // markers.
    static void expectDefaultsOnlyFor(const std::string& file) {
        auto isDefault = [&](const char* name) { return file == name || file == "every file"; };
        EXPECT_EQ(g.LCWavDist, isDefault("CWavDist.txt") ? "stored_values" : "data_file");
        EXPECT_EQ(g.ismooth, isDefault("Csmooth.txt") ? 0 : 1);
        EXPECT_EQ(g.LCCalMeth, isDefault("CalMeth.txt") ? "cell_by_cell" : "line_column");
        EXPECT_EQ(g.LComboSource, isDefault("IDSource.txt") ? "MOKQ_MO20_(ORN)" : "D11_D22_(ILL)");
        EXPECT_EQ(g.idsource, isDefault("IDSource.txt") ? 1 : 3);
        EXPECT_EQ(g.EWav, isDefault("MKQWavDist.txt") ? 6.0f : 4.5f);
        EXPECT_EQ(g.EDist, isDefault("MKQWavDist.txt") ? 2000.0f : 8000.0f);
        for (int k = 1; k <= 40; ++k) EXPECT_EQ(g.Centre(k), isDefault("MKQcentre.txt") ? 64.5f : 60.0f) << k;
        EXPECT_EQ(g.ECentreY, isDefault("MKQcentre.txt") ? 64.5f : 60.0f);
        EXPECT_EQ(g.EradBC, isDefault("MKQradBC.txt") ? 4.0f : 3.5f);
        EXPECT_EQ(g.Ecell, isDefault("MKQradBC.txt") ? 5.0f : 7.5f);
        EXPECT_EQ(g.WF_A, isDefault("WaterFactor.txt") ? 0.0f : 1.2f);
        EXPECT_EQ(g.WF_C, isDefault("WaterFactor.txt") ? 1.0f : 0.9f);
        EXPECT_EQ(g.WaterFactorOn, isDefault("WaterFactor.txt") ? "off" : "on");
        EXPECT_EQ(g.NbSamples, isDefault("NbSamples.txt") ? 0 : 12);
    }
    static int16_t missingCode(const std::string& file) {
        const std::map<std::string, int16_t> codes = {
            {"CWavDist.txt", 1}, {"Csmooth.txt", 2},     {"CalMeth.txt", 3},
            {"IDSource.txt", 7}, {"MKQWavDist.txt", 4},  {"MKQcentre.txt", 5},
            {"MKQradBC.txt", 6}, {"WaterFactor.txt", 7}, {"NbSamples.txt", 8}};
        return codes.at(file);
    }
    // The setting a choice file holds, named at the end of its messages.
    static std::string checkLabel(const std::string& file) {
        const std::map<std::string, std::string> labels = {{"CWavDist.txt", "Data format"},
                                                           {"Csmooth.txt", "Smoothing"},
                                                           {"CalMeth.txt", "Calibration_method"},
                                                           {"IDSource.txt", "Data_format"}};
        return labels.contains(file) ? labels.at(file) : std::string();
    }
    std::map<std::string, std::string> installed;
};

TEST_F(ContextFilesTest, InstalledFilesAreReadAndNothingIsWritten) {
    g.idebug = 1;
    g.ierror = 13; // left by an earlier call
    g.idsource = 9;
    ASSERT_EQ(infos_input(), 0);
    EXPECT_EQ(g.ierror, 0);
    EXPECT_EQ(contents(), installed);
    EXPECT_TRUE(forms::shownMessages().empty());

    EXPECT_EQ(g.LCWavDist, "stored_values");
    EXPECT_EQ(g.ismooth, 0);
    EXPECT_EQ(g.LCCalMeth, "cell_by_cell");
    EXPECT_EQ(g.LComboSource, "MOKQ_MO20_(ORN)");
    EXPECT_EQ(g.idsource, 1);
    EXPECT_EQ(g.EWav, 6.0f);
    EXPECT_EQ(g.EDist, 2000.0f);
    for (int k = 1; k <= 40; ++k) {
        EXPECT_EQ(g.Centre(k), 64.5f) << k;
        EXPECT_EQ(g.C_Centre(k), "64.5") << k;
    }
    EXPECT_EQ(g.ECentreX, 64.5f);
    EXPECT_EQ(g.ECentreY, 64.5f);
    EXPECT_EQ(g.EradBC, 4.0f);
    EXPECT_EQ(g.Ecell, 5.0f);
    EXPECT_EQ(g.WF_A, 0.0f);
    EXPECT_EQ(g.WF_B, 0.0f);
    EXPECT_EQ(g.WF_C, 1.0f);
    EXPECT_EQ(g.WaterFactor, 1.0f);
    EXPECT_EQ(g.WaterFactorOn, "off");
    EXPECT_EQ(g.NbSamples, 0);

    const std::string log = read("DebugFile.txt");
    size_t at = 0;
    for (const std::string& line :
         {std::string("start of infos_input "), std::string("infos_input ifpar=1"),
          "infos_input point 1 file=" + path("datv/CWavDist.txt"),
          std::string("infos_input check 1 strtmp_in=stored_values"), std::string("infos_input point 2"),
          std::string("infos_input ifpar=4"), std::string("infos_input check 1 strtmp_in=MOKQ_MO20_(ORN)"),
          std::string("infos_input point 3"), std::string("infos_input point 4"),
          std::string("infos_input point 5"), std::string("infos_input point 6")}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line;
    }
}

TEST_F(ContextFilesTest, ValuesWrittenByTheInputFormsAreRead) {
    write("datv/CWavDist.txt", "data_file\r\n");
    write("datv/Csmooth.txt", " 1 \r\n .5 \r\n");
    write("datv/CalMeth.txt", "line_column\n");
    write("datv/IDSource.txt", "D11_D22_(ILL)\r\n3\r\n");
    write("datv/MKQWavDist.txt", " 4.5 \r\n 8000 \r\n"); // the batch form writes one value a line
    write("datv/MKQradBC.txt", "3.5 7.5\r\n");
    write("datv/NbSamples.txt", " 12 \r\n");
    ASSERT_EQ(infos_input(), 0);
    EXPECT_EQ(g.LCWavDist, "data_file");
    EXPECT_EQ(g.ismooth, 1);
    EXPECT_EQ(g.LCCalMeth, "line_column");
    EXPECT_EQ(g.LComboSource, "D11_D22_(ILL)");
    EXPECT_EQ(g.idsource, 3);
    EXPECT_EQ(g.EWav, 4.5f);
    EXPECT_EQ(g.EDist, 8000.0f);
    EXPECT_EQ(g.EradBC, 3.5f);
    EXPECT_EQ(g.Ecell, 7.5f);
    EXPECT_EQ(g.NbSamples, 12);

    // Absent second items leave the id and the distance as they were; so does an empty radius field.
    write("datv/IDSource.txt", "CAEP\r\n");
    write("datv/MKQWavDist.txt", "5\r\n");
    write("datv/MKQradBC.txt", "2  9\r\n"); // the second field is empty, the cell size is the third
    ASSERT_EQ(infos_input(), 0);
    EXPECT_EQ(g.LComboSource, "CAEP");
    EXPECT_EQ(g.idsource, 3);
    EXPECT_EQ(g.EWav, 5.0f);
    EXPECT_EQ(g.EDist, 8000.0f);
    EXPECT_EQ(g.EradBC, 2.0f);
    EXPECT_EQ(g.Ecell, 7.5f);
}

// Each file missing or empty: its code, one message box naming it, its default in the variables and
// the file written with the installed content, so that the next call reads everything.
TEST_F(ContextFilesTest, AMissingOrEmptyFileGivesItsCodeAndItsDefault) {
    const std::string nl = "\n\r";
    struct Case {
        std::string file;
        const char* content; // nullptr: the file is missing
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"CWavDist.txt", nullptr, 1,
         "There is no file   datv/CWavDist.txt" + nl + "It will be created " + nl + "Check Data format"},
        {"CWavDist.txt", "", 11,
         "no parameters in  datv/CWavDist.txt" + nl + " Some will be set" + nl + "Check Data format"},
        {"Csmooth.txt", nullptr, 2,
         "There is no file   datv/Csmooth.txt" + nl + "It will be created " + nl + "Check Smoothing"},
        {"Csmooth.txt", "\r\n", 12,
         "no parameters in  datv/Csmooth.txt" + nl + " Some will be set" + nl + "Check Smoothing"},
        {"CalMeth.txt", nullptr, 3,
         "There is no file   datv/CalMeth.txt" + nl + "It will be created " + nl +
             "Check Calibration_method"},
        {"CalMeth.txt", "", 13,
         "no parameters in  datv/CalMeth.txt" + nl + " Some will be set" + nl + "Check Calibration_method"},
        {"IDSource.txt", nullptr, 7,
         "There is no file   datv/IDSource.txt" + nl + "It will be created " + nl + "Check Data_format"},
        {"IDSource.txt", ",1\r\n", 17,
         "no parameters in  datv/IDSource.txt" + nl + " Some will be set" + nl + "Check Data_format"},
        {"MKQWavDist.txt", nullptr, 4,
         "There is no file    datv/MKQWavDist.txt" + nl + "It will be created with the default values"},
        {"MKQWavDist.txt", "", 14,
         "no parameters in    datv/MKQWavDist.txt" + nl + "It will be written with the default values"},
        {"MKQcentre.txt", nullptr, 5,
         "There is no file    datv/MKQcentre.txt" + nl + "It will be created with the default values"},
        {"MKQcentre.txt", "  \r\n", 15,
         "no parameters in    datv/MKQcentre.txt" + nl + "It will be written with the default values"},
        {"MKQradBC.txt", nullptr, 6,
         "There is no file    datv/MKQradBC.txt" + nl + "It will be created with the default values"},
        {"MKQradBC.txt", "", 16,
         "no parameters in    datv/MKQradBC.txt" + nl + "It will be written with the default values"},
        {"WaterFactor.txt", nullptr, 7,
         "There is no file    datv/WaterFactor.txt" + nl + "It will be created with the default values"},
        {"WaterFactor.txt", "\r\nB=1\r\nA=1\r\nC=1\r\n", 16,
         "no parameters in    datv/WaterFactor.txt" + nl + "It will be written with the default values"},
        {"NbSamples.txt", nullptr, 8,
         "There is no file    datv/NbSamples.txt" + nl + "It will be created with the default values"},
        {"NbSamples.txt", "\r\n 4 \r\n", 18,
         "no parameters in    datv/NbSamples.txt" + nl + "It will be written with the default values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (c.content ? " empty" : " missing"));
        writeMarkers();
        if (c.content)
            write("datv/" + c.file, c.content);
        else
            fs::remove(path("datv/" + c.file));
        forms::clearMessages();

        EXPECT_EQ(infos_input(), c.code);
        EXPECT_EQ(g.ierror, c.code);
        EXPECT_EQ(g.errmess, c.message);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.message});
        expectDefaultsOnlyFor(c.file);
        EXPECT_EQ(read("datv/" + c.file), installed.at(c.file));

        forms::clearMessages();
        EXPECT_EQ(infos_input(), 0);
        EXPECT_TRUE(forms::shownMessages().empty());
    }
}

TEST_F(ContextFilesTest, EveryFileMissingIsReportedAndRepairedInOneCall) {
    for (const std::string& f : kFiles) fs::remove(path("datv/" + f));
    EXPECT_EQ(infos_input(), 1);
    const std::vector<std::string> messages = forms::shownMessages();
    ASSERT_EQ(messages.size(), kFiles.size());
    for (size_t i = 0; i < kFiles.size(); ++i)
        EXPECT_NE(messages[i].find("datv/" + kFiles[i]), std::string::npos);
    EXPECT_EQ(g.errmess, messages[0]);
    EXPECT_EQ(contents(), installed);
    expectDefaultsOnlyFor("every file");
    forms::clearMessages();
    EXPECT_EQ(infos_input(), 0);
    EXPECT_TRUE(forms::shownMessages().empty());
}

TEST_F(ContextFilesTest, NumberOfSamplesIsTheFirstOrSecondFieldOfTheLine) {
    const std::pair<const char*, int> cases[] = {{" 3\r\n", 3},  {"3 5\r\n", 3},   {" \r\n", 0},
                                                 {"  5\r\n", 0}, {" 2.5 \r\n", 2}, {"3.5", 4}};
    for (auto [text, n] : cases) {
        write("datv/NbSamples.txt", text);
        g.NbSamples = -1;
        EXPECT_EQ(infos_input(), 0) << text;
        EXPECT_EQ(g.NbSamples, n) << text;
    }
}

TEST_F(ContextFilesTest, CentresGoToTheirSlotsInPairs) {
    std::vector<std::string> values;
    for (int i = 1; i <= 40; ++i) values.push_back(std::to_string(i));
    values[4] = "61.5"; // slot 3
    values[5] = "64";
    values[9] = ""; // centre Y of slot 5, the first data file
    write("datv/MKQcentre.txt", centreLine(values) + "\r\n");
    ASSERT_EQ(infos_input(), 0);
    EXPECT_EQ(g.Centre(3), 61.5f);
    EXPECT_EQ(g.Centre(23), 64.0f);
    EXPECT_EQ(g.C_Centre(3), "61.5");
    EXPECT_EQ(g.C_Centre(23), "64");
    EXPECT_EQ(g.Centre(1), 1.0f);
    EXPECT_EQ(g.Centre(21), 2.0f);
    EXPECT_EQ(g.Centre(20), 39.0f);
    EXPECT_EQ(g.Centre(40), 40.0f);
    EXPECT_EQ(g.C_Centre(25), "");
    EXPECT_EQ(g.Centre(25), 0.0f);
    EXPECT_EQ(g.ECentreX, 9.0f);
    EXPECT_EQ(g.ECentreY, 0.0f);
}

// An item is read without its leading blanks: " 5" in the beam-catcher file is a radius of 5, the cell size
// staying as it was (it was taken as no radius and a cell size of 5), and a centre line that begins with a
// blank gives the centres of the same line without it (each slot's X and Y were shifted by one item and
// slot 1's X was empty, without a word). An empty item inside the line still gives no value and keeps its
// place.
TEST_F(ContextFilesTest, AnItemsLeadingBlanksAreNoPartOfIt) {
    std::vector<std::string> values;
    for (int i = 1; i <= 40; ++i) values.push_back(std::to_string(20 + i));
    const struct {
        const char* radBC;
        float radius, cell;
        std::string centres;
    } cases[] = {
        {" 5", 5, 7.5f, " " + centreLine(values)},
        {"5", 5, 7.5f, "  " + centreLine(values)},
        {"  6 8", 6, 8, centreLine(values)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radBC);
        writeMarkers();
        write("datv/MKQradBC.txt", std::string(c.radBC) + "\r\n");
        write("datv/MKQcentre.txt", c.centres + "\r\n");
        g.Ecell = 7.5f;
        forms::clearMessages();
        EXPECT_EQ(infos_input(), 0);
        EXPECT_TRUE(forms::shownMessages().empty()) << forms::shownMessages()[0];
        EXPECT_EQ(g.EradBC, c.radius);
        EXPECT_EQ(g.Ecell, c.cell);
        for (int k = 1; k <= 20; ++k) {
            EXPECT_EQ(g.C_Centre(k), values[2 * k - 2]) << k;
            EXPECT_EQ(g.Centre(k + 20), static_cast<float>(20 + 2 * k)) << k;
        }
        EXPECT_EQ(g.ECentreX, 29.0f);
        EXPECT_EQ(g.ECentreY, 30.0f);
    }
    // An empty item inside the line: slot 2's centre X left empty, the items after it in their places.
    values[2] = "";
    write("datv/MKQcentre.txt", " " + centreLine(values) + "\r\n");
    write("datv/MKQradBC.txt", "3  5\r\n");
    g.Ecell = 7.5f;
    EXPECT_EQ(infos_input(), 0);
    EXPECT_EQ(g.C_Centre(2), "");
    EXPECT_EQ(g.Centre(2), 0.0f);
    EXPECT_EQ(g.C_Centre(22), "24");
    EXPECT_EQ(g.C_Centre(3), "25");
    EXPECT_EQ(g.EradBC, 3.0f);
    EXPECT_EQ(g.Ecell, 7.5f);
}

TEST_F(ContextFilesTest, WaterFactorIsOnOnlyWhenWavelengthAndFactorsAreNotZero) {
    struct Case {
        const char* wavDist;
        const char* factors;
        float a, b, c, factor;
        const char* on;
    };
    const Case cases[] = {
        {"6,2000", "B=0.5\r\nA=1.2\r\nC=0.9", 1.2f, 0.5f, 0.9f, 0.815550625f, "on"},
        {"4.5,2000", "B = -0.2\r\nA= 1\r\nC=2", 1.0f, -0.2f, 2.0f, -1.0569303f, "on"},
        {"6,2000", "B=0.5\r\nA=0\r\nC=0.9", 0.0f, 0.5f, 0.9f, 1.0f, "off"},
        {"6,2000", "B=0.5\r\nA=1.2\r\nC=", 1.2f, 0.5f, 0.0f, 1.0f, "off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wavDist) + " / " + c.factors);
        write("datv/MKQWavDist.txt", c.wavDist);
        write("datv/WaterFactor.txt", std::string("Water factor\r\n") + c.factors + "\r\n");
        ASSERT_EQ(infos_input(), 0);
        EXPECT_EQ(g.WF_A, c.a);
        EXPECT_EQ(g.WF_B, c.b);
        EXPECT_EQ(g.WF_C, c.c);
        EXPECT_FLOAT_EQ(g.WaterFactor, c.factor);
        EXPECT_EQ(g.WaterFactorOn, c.on);
    }
}

// A value that cannot be taken: code 20, one message naming the file, its default in the variables and
// on disk, and every other file read all the same.
TEST_F(ContextFilesTest, ADamagedFileGivesItsDefaultAndTheOthersAreRead) {
    std::vector<std::pair<std::string, std::string>> cases;
    // Every file with each kind of bad number in each of its values.
    for (const std::string v : {"NaN", "3.5e38", "-3.5e38", "inf", "1e400", "1d3", "garbage", "\x01\x7f"}) {
        cases.push_back({"CWavDist.txt", v + "\r\n"});
        cases.push_back({"Csmooth.txt", v + "\r\n0\r\n"});
        cases.push_back({"CalMeth.txt", v + "\r\n"});
        cases.push_back({"IDSource.txt", "MOKQ_MO20_(ORN)\r\n" + v + "\r\n"});
        cases.push_back({"MKQWavDist.txt", v + "," + v + "\r\n"});
        cases.push_back({"MKQWavDist.txt", "6," + v + "\r\n"});
        cases.push_back({"MKQcentre.txt", centreLine(std::vector<std::string>(40, v)) + "\r\n"});
        cases.push_back({"MKQradBC.txt", v + " 5\r\n"});
        cases.push_back({"MKQradBC.txt", "4 " + v + "\r\n"});
        cases.push_back({"WaterFactor.txt", "W\r\nB=0.5\r\nA=" + v + "\r\nC=1\r\n"});
        cases.push_back({"WaterFactor.txt", "W\r\nB=" + v + "\r\nA=1\r\nC=1\r\n"});
        cases.push_back({"NbSamples.txt", " " + v + " \r\n"});
    }
    // Too few values, or values that are no choice of the form.
    cases.push_back({"MKQcentre.txt", centreLine(std::vector<std::string>(39, "64.5")) + "\r\n"});
    // A decimal comma is no separator of these lines: "4,5" was read as 4.
    cases.push_back({"MKQradBC.txt", "4,5 5\r\n"});
    cases.push_back({"MKQcentre.txt", "64,5 " + centreLine(std::vector<std::string>(39, "64.5")) + "\r\n"});
    cases.push_back({"WaterFactor.txt", "Water factor\r\nB0\r\nA=1\r\nC=1\r\n"});
    cases.push_back({"WaterFactor.txt", "Water factor\r\nB=1\r\n"});
    cases.push_back({"Csmooth.txt", "40000\r\n"});
    cases.push_back(
        {"WaterFactor.txt", "W\r\nB=-1e38\r\nA=1\r\nC=1\r\n"}); // a factor beyond the single range
    cases.push_back({"IDSource.txt", "no such source\r\n1\r\n"});
    cases.push_back({"CalMeth.txt", "cell by cell\r\n"});
    for (const auto& [file, text] : cases) {
        SCOPED_TRACE(file + ": " + text);
        writeMarkers();
        write("datv/" + file, text);
        forms::clearMessages();

        EXPECT_EQ(infos_input(), 20);
        EXPECT_EQ(g.ierror, 20);
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        EXPECT_EQ(g.errmess, forms::shownMessages()[0]);
        EXPECT_EQ(g.errmess.rfind("The file   datv/" + file + "   holds a value that cannot be taken", 0),
                  0u);
        EXPECT_NE(g.errmess.find("It will be written again with the default values"), std::string::npos);
        expectDefaultsOnlyFor(file);
        EXPECT_EQ(read("datv/" + file), installed.at(file));
    }
}

// An item of any length is logged by its first few dozen characters.
TEST_F(ContextFilesTest, ALongItemIsLoggedShort) {
    g.idebug = 1;
    for (const std::string file : {"CWavDist.txt", "Csmooth.txt", "CalMeth.txt", "IDSource.txt"}) {
        SCOPED_TRACE(file);
        restoreInstalled();
        write("datv/" + file, std::string(60000, 'x') + "\r\n1\r\n"); // within the size of a context file
        write("DebugFile.txt", "");
        EXPECT_EQ(infos_input(), 20);
        const std::string log = read("DebugFile.txt");
        EXPECT_NE(log.find("infos_input check 1 strtmp_in=" + std::string(40, 'x') + "…\r\n"),
                  std::string::npos);
        EXPECT_LT(log.size(), 5000u);
    }
}

// A value outside what it can mean is refused as every entry of such a value refuses it (a negative
// wavelength, a radius of -1, a centre of 1e30): it is never in force, the file's defaults stand in for it
// and the message names it.
TEST_F(ContextFilesTest, AValueOutsideItsRuleGivesTheFilesDefaults) {
    const struct {
        const char* file;
        std::string text;
        const char* why;
    } cases[] = {
        {"MKQWavDist.txt", "-6,2000", "its value 1 \"-6\" (the wavelength) must be above 0"},
        {"MKQWavDist.txt", "0,2000", "its value 1 \"0\" (the wavelength) must be above 0"},
        {"MKQWavDist.txt", "6,1e30",
         "its value 2 \"1e30\" (the distance) must lie above 0 and at most 1000000 mm"},
        {"MKQcentre.txt", centreLine(std::vector<std::string>(40, "1e30")),
         "its value 1 \"1e30\" (the centre X) must lie from -20000 to 20000 cells"},
        {"MKQcentre.txt", centreLine(std::vector<std::string>(39, "64.5")) + "-40000",
         "its value 40 \"-40000\" (the centre Y) must lie from -20000 to 20000 cells"},
        {"MKQradBC.txt", "-1 5", "its value 1 \"-1\" (the beam-catcher radius) must not be below 0"},
        {"MKQradBC.txt", "1e-39 5",
         "its value 1 \"1e-39\" (the beam-catcher radius) is too small for a single float (below "
         "1.175495E-38)"},
        {"MKQradBC.txt", "4 0", "its value 2 \"0\" (the cell size) must be above 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text);
        writeMarkers();
        write(std::string("datv/") + c.file, c.text + "\r\n");
        forms::clearMessages();
        EXPECT_EQ(infos_input(), 20);
        EXPECT_EQ(g.errmess, "The file   datv/" + std::string(c.file) +
                                 "   holds a value that cannot be taken (" + c.why +
                                 ")\n\rIt will be written again with the default values");
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{g.errmess});
        expectDefaultsOnlyFor(c.file);
        EXPECT_EQ(read(std::string("datv/") + c.file), installed.at(c.file));
    }
}

// Whatever stands under a file's name, the reading ends at once with the defaults of that file and reads
// the others: a pipe, a link to /dev/zero or a folder is a missing file (left where it is, as it cannot
// be written), a huge file is a damaged one.
TEST_F(ContextFilesTest, HostileFilesAreMissingOrDamagedFiles) {
    std::string hugeBlanks(1 << 20, ' ');
    std::string hugeNumbers;
    while (hugeNumbers.size() < (1u << 20)) hugeNumbers += "NaN 3.5e38 garbage -1e39 ";
    const std::string nl = "\n\r";
    for (const std::string& file : kFiles) {
        const std::string relative = "datv/" + file;
        for (const HostileCase& h : hostileKinds()) {
            SCOPED_TRACE(file + " as a " + h.name);
            writeMarkers();
            makeHostile(path(relative), h.kind);
            forms::clearMessages();
            const int16_t code = infos_input();
            EXPECT_EQ(code, missingCode(file));
            ASSERT_EQ(forms::shownMessages().size(), 1u);
            EXPECT_EQ(
                forms::shownMessages()[0].rfind("The file   " + relative + "   is not an ordinary file", 0),
                0u);
            EXPECT_NE(forms::shownMessages()[0].find(
                          nl + "It cannot be written: the default values serve for this run only"),
                      std::string::npos);
            expectDefaultsOnlyFor(file);
            EXPECT_FALSE(fs::is_regular_file(path(relative))); // nothing of the user's is removed
            removeHostile(path(relative));
        }
        for (const std::string* huge : {&hugeBlanks, &hugeNumbers}) {
            SCOPED_TRACE(file + (huge == &hugeBlanks ? " of 1 MB of blanks" : " of 1 MB of bad numbers"));
            writeMarkers();
            write(relative, *huge);
            forms::clearMessages();
            EXPECT_EQ(infos_input(), 20);
            ASSERT_EQ(forms::shownMessages().size(), 1u);
            EXPECT_EQ(forms::shownMessages()[0],
                      "The file   " + relative + "   is too large" + nl +
                          "It will be written again with the default values" +
                          (checkLabel(file).empty() ? "" : nl + "Check " + checkLabel(file)));
            expectDefaultsOnlyFor(file);
            EXPECT_EQ(read(relative), installed.at(file));
        }
    }
}
