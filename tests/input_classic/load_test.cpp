/*
 * Checks what the classic input form does when it loads: it reads the small context files under
 * datv, repairs or replaces faulty ones, and shows the state already held in g. The tests prepare
 * files and state first, then load the form and look at its controls, at g, at the files written
 * back and at the messages shown. Further tests close and reopen the form with data files held,
 * ask for the beginners' help, and end the program through a comma separator or the Escape key.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "app/form1.h"
#include "input_classic/fenterdata.h"
#include "input_classic/source_table.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"
#include "platform/forms/screen.h"
#include "state/program_state.h"
#include "support/hostile_files.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

class LoadTest : public WindowsTest {
protected:
    // Form1 is loaded first and its messages are cleared, so that those a test counts come from
    // the input form.
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        forms::clearMessages();
    }
    // The first call loads the form and later calls return the same one, so files and state must
    // be ready before it.
    FEnterData& load() { return forms::form<FEnterData>(); }
    void remove(const std::string& relative) const { std::filesystem::remove(path(relative)); }
    static const std::vector<std::string>& messages() { return forms::shownMessages(); }
};

TEST_F(LoadTest, FreshLoadShowsTheLastContext) {
    // The first line switches smoothing on, and the blanks around the 1 are accepted.
    write("datv/Csmooth.txt", " 1 \r\n .2 \r\n");
    write("datv/CalMeth.txt", "line_column\r\n");
    write("datv/CWavDist.txt", "data_file\r\n");
    // This slot has a file name and slot 1 has none, which decides below whose transmission
    // survives the load.
    g.C_fn(g.Nbc + 1) = "/data/s1.001";
    g.Trans(g.Nbc + 1) = 0.5f;
    g.Trans(1) = 0.7f;
    // Differs from 1 so that the reset by the load can be seen.
    g.Fw = 3;
    g.tsmooth = 0.2f; // the context reader takes the switch only
    FEnterData& f = load();

    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(f.Csmooth.Caption(), "smooth data below : ");
    EXPECT_TRUE(f.Tsmooth.Visible());
    EXPECT_EQ(f.Tsmooth.Text(), "0.2");
    EXPECT_EQ(f.CCalMethod.Text(), "line_column");
    EXPECT_EQ(g.LCCalMeth, "line_column");
    EXPECT_EQ(f.CWDC.Text(), "data_file");
    EXPECT_TRUE(f.CWDC.Visible());
    EXPECT_EQ(f.Datatype.Text(), "MOKQ_MO20_(ORN)");
    EXPECT_EQ(f.EnterData.Caption(), "Enter data   MOKQ_MO20_(ORN)  format");
    EXPECT_EQ(g.IntType, "I");
    EXPECT_EQ(g.PalNamefull, g.CurrentDir + "PALETTES/TK_13.pal");

    // A fresh run forgets the transmissions of empty slots only.
    EXPECT_EQ(g.Trans(1), 0);
    EXPECT_EQ(g.Trans(g.Nbc + 1), 0.5f);
    EXPECT_EQ(g.Fw, 1.0f);
    EXPECT_EQ(g.angsolr(3), 1.0f);

    // Role-button grid at 15 twips per pixel (screenratio 0.8), with the final colours.
    EXPECT_EQ(g.ytopSample, 1440);
    EXPECT_EQ(g.xleftSample, 11600);
    EXPECT_EQ(g.hSample, 960);
    EXPECT_EQ(g.wSample, 2000);
    EXPECT_EQ(f.CInSample.Top(), 1440);
    // The buttons touch each other: the second column starts at 11600 + 2000 = 13600 and the
    // second row at 1440 + 960 = 2400.
    EXPECT_EQ(f.CInSubstract.Left(), 13600);
    EXPECT_EQ(f.CInCalibrate.Top(), 2400);
    EXPECT_EQ(f.CInBackground.Top(), 2400);
    EXPECT_EQ(f.CInSample.BackColor(), forms::RGB(1, 130, 255));
    EXPECT_EQ(f.CInBackground.BackColor(), forms::RGB(250, 250, 12));
    EXPECT_EQ(f.CnormMonit.Top(), f.Smoothing.Top() + f.Smoothing.Height() + 50);
    // No role chosen: no column labels.
    EXPECT_FALSE(f.LFileName.Visible());
    EXPECT_FALSE(f.Lthick.Visible());
}

TEST_F(LoadTest, SourceDecidesTheDimension) {
    struct Case {
        std::string name;
        int16_t id, dimension;
    };
    // The id expected for "unknown" is that of the default source, the same as for MOKQ_(ORN).
    for (const Case& c : {Case{"simple_1D", 7, 1}, Case{"Berlin_1", 12, 1}, Case{"TIFF", 5, 2},
                          Case{"MOKQ_(ORN)", 1, 2}, Case{"unknown", 1, 2}}) {
        SCOPED_TRACE(c.name);
        forms::unloadAll();
        forms::collectUnloaded();
        forms::clearMessages();
        // The 9 on the second line is none of the expected ids, so the id has to come from the
        // name and not from the number stored beside it.
        write("datv/IDSource.txt", c.name + "\r\n9\r\n");
        // Zero is not a result the cases expect, so the load must set the dimension itself.
        g.idimformat = 0;
        load();
        EXPECT_EQ(g.idsource, c.id);
        EXPECT_EQ(g.idimformat, c.dimension);
        // An unknown name is a damaged file: its message, and the default source.
        EXPECT_EQ(messages().size(), c.name == "unknown" ? 1u : 0u);
    }
}

TEST_F(LoadTest, RepairsOfTheContextFiles) {
    remove("datv/Csmooth.txt");
    remove("datv/NbSamples.txt");
    remove("datv/MKQcentre.txt");
    // A leftover count, which must drop to 0 when the file that holds it is missing.
    g.NbSamples = 5;
    FEnterData& f = load();

    // Each missing file is reported once, and the load goes on to show the form.
    const std::vector<std::string> expected = {
        "There is no file   datv/Csmooth.txt\n\rIt will be created \n\rCheck Smoothing",
        "There is no file    datv/MKQcentre.txt\n\rIt will be created with the default values",
        "There is no file    datv/NbSamples.txt\n\rIt will be created with the default values"};
    // Comparing the whole list also fixes the order of the messages and their exact blanks and
    // line breaks.
    EXPECT_EQ(messages(), expected);
    EXPECT_EQ(read("datv/Csmooth.txt"), " 0 \r\n 0 \r\n");
    EXPECT_EQ(f.Csmooth.Caption(), "no smoothing");
    EXPECT_FALSE(f.Tsmooth.Visible());
    EXPECT_EQ(g.NbSamples, 0);
    EXPECT_EQ(read("datv/NbSamples.txt"), " 0 \r\n");
    EXPECT_TRUE(f.Visible());
}

TEST_F(LoadTest, EveryContextFileMissingStillEnds) {
    // The two map display files are not in this list; they have a test of their own below.
    for (const char* name : {"CWavDist", "Csmooth", "CalMeth", "IDSource", "MKQWavDist", "MKQcentre",
                             "MKQradBC", "WaterFactor", "NbSamples"})
        remove(std::string("datv/") + name + ".txt");
    FEnterData& f = load();
    EXPECT_TRUE(f.Visible());
    // Later reports do not overwrite the code: after nine messages it is still that of the first.
    EXPECT_EQ(g.ierror, 1); // the first file reported
    EXPECT_EQ(messages().size(), 9u);
    EXPECT_EQ(g.LComboSource, "MOKQ_MO20_(ORN)");
    EXPECT_EQ(read("datv/CWavDist.txt"), "stored_values\r\n");
}

TEST_F(LoadTest, ADamagedContextFileGivesItsDefaultAndTheRestIsRead) {
    // The file exists but its switch is not a number, so it counts as damaged and not as missing,
    // and gets another message and code.
    write("datv/Csmooth.txt", "on\r\n0\r\n");
    write("datv/IDSource.txt", "simple_1D\r\n7\r\n");
    // A stale id, so that the 7 below proves the source file was still read after the damaged one.
    g.idsource = 4;
    FEnterData& f = load();
    EXPECT_EQ(g.ierror, 20);
    ASSERT_EQ(messages().size(), 1u);
    // A result of 0 from rfind with position 0 means that the message starts with this text; the
    // rest of it is left open.
    EXPECT_EQ(messages()[0].rfind("The file   datv/Csmooth.txt   holds a value that cannot be taken", 0), 0u);
    EXPECT_EQ(f.Csmooth.Caption(), "no smoothing");
    EXPECT_EQ(g.LComboSource, "simple_1D"); // read after the damaged file
    EXPECT_EQ(g.idsource, 7);
    EXPECT_EQ(g.idimformat, 1);
    EXPECT_TRUE(f.Visible());
}

// A faulty map display file never keeps the form from opening: one message names it, its default is
// taken and written back, so that the workspace window and the next load find it whole.
TEST_F(LoadTest, FaultyMapDisplayFileIsReportedAndMended) {
    // One map display file: its path, a valid content, the default taken when it is faulty, the
    // name to look for in the message, and the member of g that receives the value.
    struct File {
        std::string name, good, fallback, shownName; // the name as the message shows it, in lower case
        std::string* value;
    };
    const File files[] = {
        {"datv/MapIntensityType.txt", "ln(I)\r\n", "I", "mapintensitytype.txt", &g.IntType},
        {"datv/MapPalName.txt", "grey.pal,3,1\r\n", "TK_13.pal", "mappalname.txt", &g.PalNameshort},
    };
    struct Content {
        const char* name;
        std::string text; // "" with hostile set: the hostile thing instead
        std::optional<Hostile> hostile;
        // False for the hostile kinds: for them only the message and the default in g are checked,
        // not the file on disk.
        bool mended = true; // the default could be written over it
    };
    // The garbage text gives its length, 6, because it contains a zero byte at which a plain
    // literal would end. The huge one ends in a valid name, so it is the 100000 blanks before it
    // that make it faulty.
    std::vector<Content> contents = {
        {"missing", "", std::nullopt},
        {"empty", "", std::nullopt},
        {"blank line", "   \r\n", std::nullopt},
        {"unknown name", "xyz,1\r\n", std::nullopt},
        {"garbage", std::string("\x01\xff\0\x7f\r\n", 6), std::nullopt},
        {"a path", "../datv/log.txt\r\n", std::nullopt},
        {"huge", std::string(100000, ' ') + "I\r\n", std::nullopt},
    };
    for (const HostileCase& h : hostileKinds()) contents.push_back({h.name, "", h.kind, false});

    for (const File& file : files) {
        for (const Content& c : contents) {
            SCOPED_TRACE(file.name + ": " + c.name);
            forms::unloadAll();
            forms::collectUnloaded();
            // Both files are made whole first, so that the single message can only concern the one
            // damaged next.
            for (const File& other : files) write(other.name, other.good);
            if (c.hostile)
                makeHostile(path(file.name), *c.hostile);
            else if (std::string(c.name) == "missing")
                remove(file.name);
            else
                write(file.name, c.text);
            // Form1 is loaded with the faulty file in place, and whatever it reports is cleared
            // before the input form is counted.
            forms::form<Form1>();
            forms::clearMessages();

            FEnterData& f = load();
            EXPECT_TRUE(f.Visible());
            ASSERT_EQ(messages().size(), 1u);
            std::string message = messages()[0];
            // Compared in lower case, since the message may write the file name in other case. The
            // lambda takes unsigned char because std::tolower is undefined for negative values.
            std::ranges::transform(message, message.begin(),
                                   [](unsigned char ch) { return std::tolower(ch); });
            EXPECT_NE(message.find(file.shownName), std::string::npos) << messages()[0];
            EXPECT_EQ(*file.value, file.fallback);
            // The full path must follow the short name, also when that name is the default.
            EXPECT_EQ(g.PalNamefull, g.CurrentDir + "PALETTES/" + g.PalNameshort);
            if (c.mended) {
                EXPECT_EQ(read(file.name), file.fallback + "\r\n");
                // The workspace window reads the same files with the same reader: nothing more to say.
                forms::form<Form3>();
                EXPECT_EQ(messages().size(), 1u);
            }
            // Whatever was put there has to go, so that the next round can write an ordinary file
            // at the same path.
            removeHostile(path(file.name));
        }
    }
    // A palette named in another letter case is the palette on disk.
    forms::unloadAll();
    forms::collectUnloaded();
    write("datv/MapPalName.txt", "GREY.PAL\r\n");
    forms::form<Form1>();
    forms::clearMessages();
    load();
    EXPECT_TRUE(messages().empty());
    // The name is kept as the disk spells it, not as the file wrote it.
    EXPECT_EQ(g.PalNameshort, "grey.pal");
}

// The close box unloads the form, not the input: opened again it shows the files it holds, their
// values and the buttons that act on them, and the input goes on from there.
TEST_F(LoadTest, ReopenedFormShowsTheHeldFiles) {
    // Choosing a file changes the current directory, so the old one is kept here and set back at
    // the end.
    const std::string cwd = std::filesystem::current_path();
    FEnterData* f = &load();
    g.Dir_data = dir + "sample";
    // The answer to the file dialog must be queued before the click that opens it.
    forms::queueOpenFile({dir + "sample/KQsphere.dat"});
    f->CInSample_Click();
    forms::queueOpenFile({dir + "sample/KQempty_cell.dat"});
    f->CInSubstract_Click();
    f->CReadFiles_Click();
    ASSERT_FALSE(f->Mdata1[0].Text().empty());
    // Some settings are put straight into g and others go through the form's own controls; both
    // kinds must be back after reopening.
    g.inormMonit = 2;
    g.CadAv = 0.5f;
    f->Cbinning_Click(); // 2 x 2
    f->TCalThresh.Text("0.5");
    // Captures f by reference, since f is pointed at the new form later and the same lambda then
    // describes that one. Visibility is part of each entry, so a box with the right text but
    // hidden counts as a difference.
    auto shown = [&f] {
        std::vector<std::string> s;
        for (forms::TextBox* b :
             {&f->NData[0], &f->Mdata1[0], &f->TData1[0], &f->WData1[0], &f->DData1[0], &f->CData1[0],
              &f->CentrXData[0], &f->CentrSData[0], &f->NReference, &f->MReference, &f->TReference})
            s.push_back(b->Name() + "=" + b->Text() + (b->Visible() ? "" : " hidden"));
        for (forms::CommandButton* b :
             {&f->CReadFiles, &f->CreadFilesOK, &f->CreadFilesOKDraw, &f->DataFileName, &f->CDeleteFile})
            s.push_back(b->Name() + (b->Visible() ? "" : " hidden"));
        return s;
    };
    const std::vector<std::string> before = shown();

    // Closing unloads the form and collectUnloaded() disposes of it, so f must not be used again
    // until it is set to the reopened form.
    f->widget()->close();
    forms::collectUnloaded();
    ASSERT_FALSE(forms::isLoaded<FEnterData>());
    forms::form<Form1>().FullSoft0_Click();
    f = &forms::form<FEnterData>();
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(shown(), before);
    // The index of the last data file: 0 means one file, so the second row stays hidden.
    EXPECT_EQ(g.NbSamples, 0);
    EXPECT_FALSE(f->NData[1].Visible());
    EXPECT_EQ(f->CnormMonit.Caption(), "divide by monit");
    EXPECT_EQ(f->Cbinning.Caption(), "2 x 2 binning");
    EXPECT_EQ(g.binning, 2.0f);
    EXPECT_EQ(f->TCalThresh.Text(), "0.5");
    // The threshold was typed into the box only, so this shows that it reached the state as well.
    EXPECT_EQ(g.calThresh, 0.5f);
    EXPECT_EQ(f->TCadAv.Text(), "0.5");

    forms::clearMessages();
    f->CreadFilesOK_Click();
    EXPECT_EQ(g.lstat, 0);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(forms::form<Form3>().Visible());
    std::filesystem::current_path(cwd);
}

TEST_F(LoadTest, LabelsAndHelpForBeginners) {
    // One data file is already held, which is why the column labels appear here and not in the
    // fresh load above.
    g.iDataFile = 1;
    g.NbSamples = 0;
    g.iHelpBeg = 1;
    FEnterData& f = load();
    EXPECT_TRUE(f.LFileName.Visible());
    EXPECT_TRUE(f.Lthick.Visible());
    ASSERT_EQ(messages().size(), 1u);
    const std::string& help = messages()[0];
    EXPECT_EQ(help.rfind("Enter the data \n\r - check that the data format", 0), 0u);
    EXPECT_NE(help.find("\n\r - once all data files are input, click on the 'read the files' button"),
              std::string::npos);
    // Each line break is \n\r, so six carriage returns make a help text of seven lines.
    EXPECT_EQ(std::count(help.begin(), help.end(), '\r'), 6);
}

TEST_F(LoadTest, CommaSeparatorQuits) {
    FEnterData& f = load();
    // The form is loaded with the usual separator first; Form_Load is then run by hand, because
    // asking for a loaded form does not load it again.
    forms::setLocaleSample("2,5");
    f.Form_Load();
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "The decimal separator is not a dot\n\rIt is ,\n\rPlease change it to a dot"});
    EXPECT_TRUE(forms::programEnding());
    // The form is gone by now, so the reference f must not be used from here on.
    EXPECT_FALSE(forms::isLoaded<FEnterData>());
}

TEST_F(LoadTest, EscapeInABoxQuits) {
    FEnterData& f = load();
    // An ordinary key must leave the program running; only 27, the code of Escape, ends it.
    f.MReference.KeyPress('a');
    EXPECT_FALSE(forms::programEnding());
    f.MReference.KeyPress(27);
    EXPECT_TRUE(forms::programEnding());
    EXPECT_FALSE(forms::isLoaded<FEnterData>());
}

} // namespace
