#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/context_files.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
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

// Each file missing or empty: its code and message, the message box of the four choice files only, and
// the file written with the installed content, so that the next call reads everything.
TEST_F(ContextFilesTest, AMissingOrEmptyFileGivesItsCodeAndIsRepaired) {
    const std::string nl = "\n\r";
    struct Case {
        std::string file;
        const char* content; // nullptr: the file is missing
        bool box;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"CWavDist.txt", nullptr, true, 1,
         "There is no file   datv/CWavDist.txt" + nl + "It will be created " + nl + "Check Data format"},
        {"CWavDist.txt", "", false, 11,
         "no parameters in  datv/CWavDist.txt" + nl + " Some will be set" + nl + "Check Data format"},
        {"Csmooth.txt", nullptr, true, 2,
         "There is no file   datv/Csmooth.txt" + nl + "It will be created " + nl + "Check Smoothing"},
        {"Csmooth.txt", "\r\n", false, 12,
         "no parameters in  datv/Csmooth.txt" + nl + " Some will be set" + nl + "Check Smoothing"},
        {"CalMeth.txt", nullptr, true, 3,
         "There is no file   datv/CalMeth.txt" + nl + "It will be created " + nl +
             "Check Calibration_method"},
        {"CalMeth.txt", "", false, 13,
         "no parameters in  datv/CalMeth.txt" + nl + " Some will be set" + nl + "Check Calibration_method"},
        {"IDSource.txt", nullptr, true, 7,
         "There is no file   datv/IDSource.txt" + nl + "It will be created " + nl + "Check Data_format"},
        {"IDSource.txt", ",1\r\n", false, 17,
         "no parameters in  datv/IDSource.txt" + nl + " Some will be set" + nl + "Check Data_format"},
        {"MKQWavDist.txt", nullptr, false, 4, "There is no file    datv/MKQWavDist.txt"},
        {"MKQWavDist.txt", "", false, 14, "no parameters in    datv/MKQWavDist.txt"},
        {"MKQcentre.txt", nullptr, false, 5, "There is no file    datv/MKQcentre.txt"},
        {"MKQcentre.txt", "  \r\n", false, 15, "no parameters in    datv/MKQcentre.txt"},
        {"MKQradBC.txt", nullptr, false, 6, "There is no file    datv/MKQradBC.txt"},
        {"MKQradBC.txt", "", false, 16, "no parameters in    datv/MKQradBC.txt"},
        {"WaterFactor.txt", nullptr, false, 7, "There is no file    datv/WaterFactor.txt"},
        {"WaterFactor.txt", "\r\nB=1\r\nA=1\r\nC=1\r\n", false, 16,
         "no parameters in    datv/WaterFactor.txt"},
        {"NbSamples.txt", nullptr, false, 8, "There is no file    datv/NbSamples.txt"},
        {"NbSamples.txt", "\r\n 4 \r\n", false, 18, "no parameters in    datv/NbSamples.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (c.content ? " empty" : " missing"));
        restoreInstalled();
        if (c.content)
            write("datv/" + c.file, c.content);
        else
            fs::remove(path("datv/" + c.file));
        forms::clearMessages();
        g.ismooth = 9;

        EXPECT_EQ(infos_input(), c.code);
        EXPECT_EQ(g.ierror, c.code);
        EXPECT_EQ(g.errmess, c.message);
        EXPECT_EQ(forms::shownMessages(),
                  c.box ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        // The repaired file holds the installed content, the others are untouched.
        EXPECT_EQ(contents(), installed);
        if (c.file == "CWavDist.txt" || c.file == "Csmooth.txt") {
            EXPECT_EQ(g.ismooth, 9);
        }

        EXPECT_EQ(infos_input(), 0);
    }
}

TEST_F(ContextFilesTest, EveryFileMissingIsRepairedOneCallAtATime) {
    for (const std::string& f : kFiles) fs::remove(path("datv/" + f));
    std::vector<int> codes;
    for (int call = 0; call < 20; ++call) {
        codes.push_back(infos_input());
        if (codes.back() == 0) break;
    }
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3, 7, 4, 5, 6, 7, 8, 0}));
    EXPECT_EQ(forms::shownMessages().size(), 4u);
    EXPECT_EQ(contents(), installed);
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
        {"0,2000", "B=0.5\r\nA=1.2\r\nC=0.9", 1.2f, 0.5f, 0.9f, 1.0f, "off"},
        {"-6,2000", "B=0.5\r\nA=0\r\nC=0.9", 0.0f, 0.5f, 0.9f, 1.0f, "off"},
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

// A value that cannot be taken ends the reading with code 20: no file is written, the faulty file's
// variables keep their values and those of the files before it are read.
TEST_F(ContextFilesTest, AnUnreadableValueGivesCode20AndChangesNoFile) {
    const std::string thirtyNineValues = centreLine(std::vector<std::string>(39, "64.5"));
    struct Case {
        std::string file, text, message;
    };
    const Case cases[] = {
        {"Csmooth.txt", "x\r\n0\r\n", "The file   datv/Csmooth.txt   could not be read"},
        {"Csmooth.txt", "40000\r\n", "The file   datv/Csmooth.txt   could not be read"},
        {"IDSource.txt", "CAEP\r\none\r\n", "The file   datv/IDSource.txt   could not be read"},
        {"MKQWavDist.txt", "6 A,2000\r\n", "The file   datv/MKQWavDist.txt   could not be read"},
        {"MKQcentre.txt", thirtyNineValues + "\r\n", "The file   datv/MKQcentre.txt   could not be read"},
        {"MKQradBC.txt", "4\r\n", "The file   datv/MKQradBC.txt   could not be read"},
        {"WaterFactor.txt", "Water factor\r\nB0\r\nA=1\r\nC=1\r\n",
         "The file   datv/WaterFactor.txt   could not be read"},
        {"WaterFactor.txt", "Water factor\r\nB=1\r\n", "The file   datv/WaterFactor.txt   could not be read"},
        {"NbSamples.txt", "three\r\n", "The file   datv/NbSamples.txt   could not be read"},
        {"MKQWavDist.txt", "-6,2000\r\n", // read, but the water factor needs its square root
         "The wavelength in   datv/MKQWavDist.txt   is negative: the water factor cannot be computed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + ": " + c.text);
        restoreInstalled();
        write("datv/" + c.file, c.text);
        if (c.text.starts_with("-6")) write("datv/WaterFactor.txt", "W\r\nB=1\r\nA=1\r\nC=1\r\n");
        const auto before = contents();
        forms::clearMessages();
        g.LCWavDist = "";
        g.ismooth = 9;
        g.LComboSource = "before";
        g.EradBC = 99;
        g.WaterFactorOn = "before";
        g.NbSamples = 99;

        EXPECT_EQ(infos_input(), 20);
        EXPECT_EQ(g.ierror, 20);
        EXPECT_EQ(g.errmess, c.message);
        EXPECT_TRUE(forms::shownMessages().empty());
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(g.LCWavDist, "stored_values"); // read before the fault
        if (c.file == "Csmooth.txt") {
            EXPECT_EQ(g.ismooth, 9);
        }
        if (c.file == "IDSource.txt") {
            EXPECT_EQ(g.LComboSource, "before");
        }
        if (c.file == "MKQradBC.txt") {
            EXPECT_EQ(g.EradBC, 99.0f);
        }
        EXPECT_EQ(g.WaterFactorOn, c.file == "NbSamples.txt" ? "off" : "before");
        EXPECT_EQ(g.NbSamples, 99);

        EXPECT_EQ(infos_input(), 20); // nothing was repaired: the caller must stop here
    }
}

TEST_F(ContextFilesTest, ADefaultThatCannotBeWrittenGivesCode20) {
    fs::remove(path("datv/MKQradBC.txt"));
    fs::create_directory(path("datv/MKQradBC.txt")); // not a file: missing, and cannot be created
    EXPECT_EQ(infos_input(), 20);
    EXPECT_EQ(g.errmess, "The file   datv/MKQradBC.txt   could not be written");
}
