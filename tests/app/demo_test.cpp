#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QString>

#include "app/demo.h"
#include "app/form1.h"
#include "app/history.h"
#include "app/input_in_force.h"
#include "fit/model_layouts.h"
#include "input_batch/fenterdata3.h"
#include "input_classic/fenterdata.h"
#include "masking/filter.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/demo_sets.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const std::string& path) {
    return textio::isOrdinaryFile(path) ? readTextFile(path) : std::string("<missing>");
}

std::vector<std::string> linesOf(const std::string& path) {
    textio::TextReader in;
    std::vector<std::string> l;
    if (!in.open(path)) return l;
    for (std::string line; in.readLine(line);) l.push_back(line);
    return l;
}

} // namespace

class DemoWindowTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        forms::clearMessages();
    }
};

TEST_F(DemoWindowTest, ShowsEightButtonsOneBelowTheOther) {
    Form1& panel = forms::form<Form1>();
    panel.ExecDemo_Click();
    EXPECT_TRUE(forms::isLoaded<FEnterData>());
    EXPECT_EQ(g.iDemo, 1);
    Demo& demo = forms::form<Demo>();
    EXPECT_TRUE(demo.Visible());
    EXPECT_EQ(demo.Caption(), "Form2");
    EXPECT_EQ(demo.Label1.Caption(), "Choose a demo among the list:");
    ASSERT_EQ(demo.CDemo.Count(), 8);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const forms::CommandButton& b = demo.CDemo[k];
        EXPECT_TRUE(b.Visible());
        EXPECT_EQ(b.Left(), 720);
        EXPECT_EQ(b.Width(), 10000);
        EXPECT_EQ(b.Height(), 1000);
        EXPECT_EQ(b.Top(), 800 + 1200 * k); // 200 twips between two buttons
        // Four lines, each of the first three followed by a line feed and a carriage return.
        const std::string c = b.Caption();
        int breaks = 0;
        for (size_t at = c.find("\n\r"); at != std::string::npos; at = c.find("\n\r", at + 2)) ++breaks;
        EXPECT_EQ(breaks, 3) << c;
        EXPECT_EQ(c.find('\r', c.rfind("\n\r") + 2), std::string::npos);
    }
    EXPECT_EQ(demo.CDemo[0].Caption(),
              "Micels\n\rSearch for an anisotropic artefact in central scattering\n\r"
              "The filter is a cross of 2 rectangles\n\rThe model is a free double Lorentzian");
    EXPECT_EQ(demo.CDemo[7].Caption(), "2 data sets from track etched mica:\n\runiform rhomboedric channels "
                                       "rotated by 90\u00b0 versus their "
                                       "axis\n\rA single fit for 2 data sets with a single model:\n\r and a "
                                       "single set of parameters, thanks "
                                       "to cross-linking");
    // The window shows the last button whole.
    EXPECT_GE(demo.heightTwips(), demo.CDemo[7].topTwips() + demo.CDemo[7].heightTwips());
}

TEST_F(DemoWindowTest, AButtonStartsItsDemonstration) {
    Demo& demo = forms::form<Demo>();
    demo.Show();
    g.iOldProcess = 2;
    demo.CDemo[4].Click();
    EXPECT_EQ(g.demoFile, "datv/demo5.txt");
    EXPECT_EQ(g.oldPath, dir + "datv/demo5.txt");
    EXPECT_FALSE(demo.Visible());
}

TEST_F(DemoWindowTest, TheHelpButtonShowsThePictureAndCancelHidesIt) {
    forms::form<Form1>().CHelp1_Click();
    FHelp1& help = forms::form<FHelp1>();
    EXPECT_TRUE(help.Visible());
    EXPECT_EQ(help.Caption(), "Help1");
    EXPECT_FALSE(help.ImageHelp1.picture().isNull());
    help.CHelp1cancel.Click();
    EXPECT_FALSE(help.Visible());
    EXPECT_TRUE(forms::isLoaded<FHelp1>());
    // A second "?" shows it again; a missing picture leaves the box empty, without a message.
    fs::remove(path(kHelpPicture));
    forms::unload<FHelp1>();
    forms::form<Form1>().CHelp1_Click();
    EXPECT_TRUE(forms::form<FHelp1>().Visible());
    EXPECT_TRUE(forms::form<FHelp1>().ImageHelp1.picture().isNull());
    EXPECT_TRUE(forms::shownMessages().empty());
}

TEST_F(DemoWindowTest, FullRunOpensTheBatchInputUntilClassicWasChosen) {
    Form1& panel = forms::form<Form1>();
    g.MODEPROG = "V_QOLMIR1";
    panel.FullSoft_Click();
    EXPECT_EQ(g.MODEPROG, "0");
    EXPECT_TRUE(batchInputInForce());
    EXPECT_TRUE(forms::form<FEnterdata3>().Visible());

    forms::unload<FEnterdata3>();
    classicInputTakesOver();
    panel.FullSoft0_Click();
    panel.FullSoft_Click();
    EXPECT_FALSE(batchInputInForce());
    EXPECT_FALSE(forms::isLoaded<FEnterdata3>());
}

// ---- The demonstration files

TEST(DemoFiles, DataHoldsWhatTheGeneratorWrites) {
    const std::string out = ownTempFolder("vraq_demo_sets") + "/";
    fs::create_directories(out + "datv");
    ASSERT_TRUE(demos::writeMeasurements(out));
    ASSERT_TRUE(demos::writeTreatments(out));
    const std::string data = std::string(VRAQ_DATA_DIR) + "/";
    for (int n = 1; n <= demos::kCount; ++n) {
        const demos::Files f = demos::filesOf(n);
        std::vector<std::string> all = f.measurements;
        all.insert(all.end(), f.texts.begin(), f.texts.end());
        all.push_back(f.treatment);
        for (const std::string& file : all) EXPECT_EQ(bytesOf(out + file), bytesOf(data + file)) << file;
    }
    fs::remove_all(out);
}

// Each record as the replay will meet it; each file it names is in the program directory and each
// model function is the catalogue's, with the catalogue's parameter layout.
TEST(DemoFiles, EveryRecordReadsAndEveryFileItNamesIsThere) {
    const std::string data = std::string(VRAQ_DATA_DIR) + "/";
    for (int n = 1; n <= demos::kCount; ++n) {
        SCOPED_TRACE("demo " + std::to_string(n));
        textio::TextReader file;
        ASSERT_TRUE(file.open(data + "datv/demo" + std::to_string(n) + ".txt"));
        int32_t count = 0;
        history::ReplayReader in(file, count);
        ASSERT_EQ(in.item(), "EnterData");
        const auto block = history::readEnterDataBlock(in, data, false);
        ASSERT_TRUE(block);
        std::vector<std::string> named = {block->reference.path, block->calibration.path,
                                          block->background.path};
        for (const auto& d : block->dataFiles) named.push_back(d.path);
        EXPECT_EQ(block->dataFiles.size(), static_cast<size_t>(block->configuration.NbSamples + 1));
        int16_t ifitclass = 0;
        std::vector<std::string> texts;
        bool ended = false, fitted = false;
        while (!ended) {
            const auto item = in.item();
            ASSERT_TRUE(item) << "the file ends without \"end\"";
            const auto k = history::keywordOf(*item);
            ASSERT_TRUE(k) << "line " << count << ": " << *item;
            switch (*k) {
            case history::Keyword::Demo: {
                const auto d = history::parseDemoLine(in.line().value_or(""));
                ASSERT_TRUE(d);
                EXPECT_EQ(d->a, std::to_string(n));
                named.push_back(data + "datv/demo" + d->a + "_" + d->b + ".txt");
                texts.push_back(named.back());
                break;
            }
            case history::Keyword::Filter: {
                const history::FilterRecord f = history::parseFilterLine(in.line().value_or(""));
                EXPECT_NE(filter::typeCode(f.type), 0) << f.type;
                break;
            }
            case history::Keyword::MultipleDataFiles:
                ASSERT_TRUE(history::parseMultipleDataFilesLine(in.line().value_or("")));
                break;
            case history::Keyword::Fit:
            case history::Keyword::FitRepeated: {
                history::FitReadError error;
                const auto b = history::readFitBlock(in, *k == history::Keyword::FitRepeated, &error);
                ASSERT_TRUE(b) << "line " << error.line << ": " << error.text;
                ifitclass = b->context[0] == "2_dim._polar" ? 3 : 2;
                EXPECT_EQ(b->files.size(), b->repeated ? block->dataFiles.size() : 1u);
                for (const auto& part : b->files)
                    for (const auto& fn : part.functions) {
                        EXPECT_EQ(fn.name, layouts::modelName(ifitclass, fn.ityp));
                        const auto l =
                            layouts::layoutOf(ifitclass, fn.ityp, fn.icetyp == 1, 2, fn.idisp == 1, 0);
                        ASSERT_EQ(l.refusal, layouts::Refusal::None) << fn.name;
                        ASSERT_EQ(fn.parameters.size(), static_cast<size_t>(l.layout.count)) << fn.name;
                        for (int p = 1; p <= l.layout.count; ++p) {
                            if (p != l.layout.kdisp) {
                                EXPECT_EQ(fn.parameters[static_cast<size_t>(p - 1)].code, l.layout.code[p]);
                            }
                        }
                    }
                EXPECT_EQ(in.item(), "FitTest");
                fitted = true;
                break;
            }
            case history::Keyword::Model:
                ASSERT_TRUE(history::parseModelLine(in.line().value_or("")));
                break;
            case history::Keyword::ProposeParam:
                ASSERT_TRUE(in.line());
                break;
            case history::Keyword::FitOK:
                EXPECT_TRUE(fitted);
                break;
            case history::Keyword::End:
                ended = true;
                break;
            default:
                ADD_FAILURE() << "line " << count << ": " << *item;
            }
        }
        EXPECT_EQ(texts.size(), 3u);
        for (const std::string& f : named) EXPECT_TRUE(textio::isOrdinaryFile(f)) << f;
        for (const std::string& t : texts) EXPECT_FALSE(linesOf(t).empty()) << t;
    }
}

// How far the model lies from the data points of the graph: the mean of their squared distances in errors.
double graphDeviation() {
    double sum = 0;
    int points = 0;
    for (long i = 1; i <= g.ant.ubound(); ++i)
        if (g.ant(i) != 0 && g.errnt(i) > 0) {
            sum += std::pow((g.ant(i) - g.bnt(i)) / g.errnt(i), 2);
            ++points;
        }
    return points > 0 ? sum / points : 1e30;
}

// Each demonstration replays to its end: its three explanation boxes show, the last after the fit. The fit
// ends well at the khi2's minimum, with every fitted parameter's error shown; the model goes through the
// data, and the graph shows the data points with it.
TEST_F(DemoWindowTest, EveryDemonstrationReplaysToItsEnd) {
    for (int n = 1; n <= demos::kCount; ++n) {
        SCOPED_TRACE("demo " + std::to_string(n));
        SetUp();
        g.nlOld = 0;
        forms::form<Form1>().ExecDemo_Click();
        forms::form<Demo>().CDemo[n - 1].Click();
        // A demonstration that read nothing of its file did not replay: that fails, it is not passed over.
        ASSERT_NE(g.nlOld, 0) << "the demonstration read nothing of its file";
        // The boxes whose text holds every line of an explanation file, in the order of the file.
        std::vector<std::string> shown;
        for (const std::string& m : forms::shownMessages())
            for (const std::string& text : demos::filesOf(n).texts) {
                bool all = true;
                for (const std::string& l : linesOf(dir + text)) all = all && m.find(l) != std::string::npos;
                if (all) shown.push_back(text);
            }
        EXPECT_EQ(shown, demos::filesOf(n).texts) << testing::PrintToString(forms::shownMessages());
        EXPECT_EQ(g.iOldProcess, 0);

        Form3& w = forms::form<Form3>();
        EXPECT_EQ(g.ifitstat, 2) << w.Lkhi2[2].Caption();
        EXPECT_EQ(g.errorsUnavailable, 0) << g.errorsWhy;
        EXPECT_EQ(w.Lkhi2[2].Caption().rfind("eval: the fit ends well", 0), 0u) << w.Lkhi2[2].Caption();
        EXPECT_LT(g.FO, 1.2);
        for (int p = 1; p <= g.MP; ++p)
            if (g.ipa(p) == 1) {
                ASSERT_TRUE(w.LRvaluer.exists(p - 1)) << "parameter " << p;
                EXPECT_NE(w.LRvaluer[p - 1].Caption(), " ") << "parameter " << p;
            }
        EXPECT_EQ(g.imodel, 0);
        EXPECT_GT(g.ptCount, 50);
        EXPECT_LT(graphDeviation(), 1);
        TearDown();
    }
}

namespace {

// A screen of 1280 x 800 pixels at 96 dpi.
forms::ScreenMetrics smallScreen() {
    forms::ScreenMetrics m;
    m.widthTwips = 1280 * 15;
    m.heightTwips = 800 * 15;
    return m;
}

bool isTextByte(unsigned char c) {
    return c >= 0x20 && c != 0x7F;
}

// The lines of a box text ("\n\r" after each line).
std::vector<std::string> boxLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\n\r", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return lines;
}

} // namespace

// An explanation box shows the text of its file as characters: control bytes are left out, tabs become
// blanks, every line end makes a line, and 8-bit letters are kept as the letters they stand for.
TEST(DemoExplanation, ShowsThePrintableTextOfTheFile) {
    const ExplanationLimits wide{40, 200};
    struct Case {
        const char* name;
        std::string bytes, shown;
    } cases[] = {
        {"plain lines", "First line\r\nSecond line\r\n", "First line\n\rSecond line\n\r"},
        {"every line end", "a\nb\rc\r\nd", "a\n\rb\n\rc\n\rd\n\r"},
        {"control bytes and tabs", std::string("x\0y\x01\x1b[0m\x7fz\tw", 12), "xy[0mz w\n\r"},
        {"UTF-8 letters kept", "90\xc2\xb0 \xc3\xa9t\xc3\xa9", "90\xc2\xb0 \xc3\xa9t\xc3\xa9\n\r"},
        {"8-bit letters as Latin-1", "90\xb0 \xe9t\xe9", "90\xc2\xb0 \xc3\xa9t\xc3\xa9\n\r"},
        {"broken sequences and C1 bytes", "a\xc3(b\x85\xf0\x9f\x98z", "a\xc3\x83(b\xc3\xb0z\n\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(explanationText(c.bytes, wide, "datv/demo1_1.txt"), c.shown) << c.name;
}

// A box never outgrows the screen: a line the box wraps takes several of its rows, a very long line is
// cut, and whenever something is left out a last line says where the rest is.
TEST(DemoExplanation, IsCutToWhatTheScreenHolds) {
    const ExplanationLimits limits{10, 30};
    std::string many;
    for (int k = 1; k <= 50; ++k) many += "line " + std::to_string(k) + "\r\n";
    const std::vector<std::string> cut = boxLines(explanationText(many, limits, "f"));
    ASSERT_EQ(cut.size(), 10u);
    EXPECT_EQ(cut[0], "line 1");
    EXPECT_EQ(cut[8], "line 9");
    EXPECT_EQ(cut[9], "... (the rest is in f)");
    // A long file name makes the last line take two rows.
    EXPECT_EQ(boxLines(explanationText(many, limits, "datv/demo2_3.txt"))[8],
              "... (the rest is in datv/demo2_3.txt)");

    // 45 characters take two rows of 30: four such lines and the last line fill the ten rows.
    std::string wrapped;
    for (int k = 1; k <= 6; ++k) wrapped += std::string(44, 'a') + std::to_string(k) + "\r\n";
    const std::vector<std::string> rows = boxLines(explanationText(wrapped, limits, "f"));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3], std::string(44, 'a') + "4");
    EXPECT_EQ(rows[4], "... (the rest is in f)");

    const std::string longLine(100000, 'x');
    const std::vector<std::string> one = boxLines(explanationText(longLine + "\r\nnext", limits, "f"));
    EXPECT_EQ(one,
              (std::vector<std::string>{std::string(87, 'x') + "...", "next", "... (the rest is in f)"}));

    // A file longer than what was read says so as well.
    const std::vector<std::string> partial = boxLines(explanationText("a\r\nb", limits, "f", true));
    EXPECT_EQ(partial, (std::vector<std::string>{"a", "b", "... (the rest is in f)"}));

    // The screen sets the limits: a smaller screen holds fewer lines.
    forms::setScreen(smallScreen());
    const ExplanationLimits small = explanationLimits();
    forms::ScreenMetrics big = smallScreen();
    big.heightTwips *= 2;
    forms::setScreen(big);
    EXPECT_GT(explanationLimits().lines, small.lines);
    forms::resetScreen();
    EXPECT_GE(small.lines, 10);
    EXPECT_GE(small.columns, 60);
}

// A demonstration whose explanation files hold binary bytes or a megabyte of text still shows each of
// them in a box of printable text that fits the screen, and replays to its end.
TEST_F(DemoWindowTest, ExplanationFilesOfAnyContentFitTheirBox) {
    forms::setScreen(smallScreen());
    std::string binary;
    for (int k = 0; k < 65536; ++k) binary += static_cast<char>((k * 7919) % 256);
    write("datv/demo1_1.txt", binary);
    std::string megabyte;
    while (megabyte.size() < (std::size_t{1} << 20)) megabyte += "The model is a free double Lorentzian. ";
    write("datv/demo1_2.txt", "Title\r\n" + megabyte + "\r\n");
    const ExplanationLimits limits = explanationLimits();

    forms::form<Form1>().ExecDemo_Click();
    forms::form<Demo>().CDemo[0].Click();
    forms::resetScreen();

    const std::vector<std::string>& shown = forms::shownMessages();
    auto boxOf = [&](const std::string& file) -> std::string {
        for (const std::string& m : shown)
            if (m.find("(the rest is in " + file + ")") != std::string::npos) return m;
        return "";
    };
    for (const std::string file : {"datv/demo1_1.txt", "datv/demo1_2.txt"}) {
        SCOPED_TRACE(file);
        const std::string box = boxOf(file);
        ASSERT_FALSE(box.empty()) << testing::PrintToString(shown);
        // Each line takes the rows the box wraps it into; together they fit the screen.
        int rows = 0;
        for (const std::string& l : boxLines(box)) {
            const auto length = static_cast<int>(QString::fromStdString(l).size());
            rows += std::max(1, (length + limits.columns - 1) / limits.columns);
            EXPECT_TRUE(std::all_of(l.begin(), l.end(), [](char c) { return isTextByte(c); }));
            EXPECT_EQ(QString::fromStdString(l).toStdString(), l) << "valid UTF-8";
        }
        EXPECT_LE(rows, limits.lines);
    }
    EXPECT_EQ(boxLines(boxOf("datv/demo1_2.txt"))[0], "Title");
    // The third box comes after the fit: the replay went on to its end.
    EXPECT_NE(shown.back().find(linesOf(dir + "datv/demo1_3.txt").front()), std::string::npos);
    EXPECT_EQ(g.iOldProcess, 0);
}
