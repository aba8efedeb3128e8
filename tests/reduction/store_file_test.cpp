#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/seq_steps.h"
#include "formats/berlin.h"
#include "formats/berlin_writer.h"
#include "formats/orn.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "reduction/fmult.h"
#include "reduction/store_file.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/fits_fixtures.h"
#include "support/orn_fixtures.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

TEST(StoreNames, BaseConversionNameAndSuffix) {
    const struct {
        const char* data;
        const char* base;
        const char* conversion;
    } names[] = {
        {"KQ012345.dat", "KQ012345.", "D000012345.txt"},
        {"MO000123.32", "MO000123.", "D000000123.txt"},
        {"KE55", "", "D00055.txt"},
        {"KQsphere.dat", "KQsphere.", "D000sphere.txt"},
        {"KQ1.2.dat", "KQ1.2.", "D0001.2.txt"},
        {"KQx.", "KQx.", "D000x..txt"}, // a name ending with "." keeps it
        {"K", "", "D000.txt"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(storeBase(n.data), n.base) << n.data;
        EXPECT_EQ(berConversionName(n.data), n.conversion) << n.data;
    }
    for (const char* good : {"001", "c01", "x", ".b", "a.b"}) EXPECT_TRUE(storeSuffixAccepted(good)) << good;
    for (const char* bad : {"../x", "..", "a/b", "a\\b", "/tmp/x", "x..y", "\\"})
        EXPECT_FALSE(storeSuffixAccepted(bad)) << bad;
}

class RawRecordsTest : public ReaderTest {};

// The records are the file's first 127 and next 128 bytes; the trailer starts right after the counts
// (byte 257 + counts), not one byte earlier inside them.
TEST_F(RawRecordsTest, RecordsTrailerAndSumOfARawFile) {
    OrnRawFile f;
    f.header.sampleName = "own sample";
    f.counts.assign(128 * 128, 2);
    f.counts.back() = 0x0708; // a last byte that must not reach the trailer
    const std::string p = path("tmp/KQ000001.dat");
    writeBinaryFile(p, ornRawBytes(f));
    OrnRawRecords r;
    std::string why;
    ASSERT_EQ(readOrnRawRecords(p, r, why), OrnRawStatus::Read);
    EXPECT_EQ(r.rec1, ornHeaderRecord(f.header));
    EXPECT_EQ(r.rec2, std::string(128, 'R'));
    EXPECT_EQ(r.trailer, f.trailer);
    EXPECT_EQ(r.sumCounts, 2.0f * (128 * 128 - 1) + 0x0708);

    EXPECT_EQ(readOrnRawRecords(path("tmp/KQ000002.dat"), r, why), OrnRawStatus::Missing);
    writeBinaryFile(path("tmp/KQ000003.dat"), "");
    EXPECT_EQ(readOrnRawRecords(path("tmp/KQ000003.dat"), r, why), OrnRawStatus::Missing);
    writeBinaryFile(path("tmp/KQ000004.dat"), ornRawBytes(f).substr(0, 300));
    EXPECT_EQ(readOrnRawRecords(path("tmp/KQ000004.dat"), r, why), OrnRawStatus::NotRaw);
    EXPECT_EQ(why, "it is shorter than its header and counts");
    for (const char* other : {"KQ000001.001", "XY000001.dat", "KQ000001.txt"}) {
        writeBinaryFile(path("tmp/") + other, ornRawBytes(f));
        EXPECT_EQ(readOrnRawRecords(path("tmp/") + other, r, why), OrnRawStatus::NotRaw) << other;
    }
}

// What the program's own readers give back, compared with what the writers wrote: the corrected ORN
// values at 7 significant digits, the corrected Berlin values at 4, the raw Berlin values at 2 decimals.
float asWrittenOrn(float v) {
    return *singleOfText(generalSingle(v));
}
float asWrittenSci(float v) {
    return *singleOfText(SciFormat(v));
}
float twoDecimals(float v) {
    return std::isfinite(v) ? static_cast<float>(std::nearbyint(static_cast<double>(v) * 100.0) / 100.0) : 0;
}

// The sample set read and corrected as the README's walk-through does, then the store dialog opened
// from the workspace window.
class StoreDialogTest : public ClassicSampleTest {
protected:
    void SetUp() override {
        ClassicSampleTest::SetUp();
        g.LCCalMeth = "cell_by_cell";
        g.inoirez = 1; // the classic input was chosen
    }
    // Reads and corrects the files named in the slots, and opens the dialog.
    void readAndOpen() {
        f->CReadFiles_Click();
        ASSERT_EQ(g.lsuccess, 0);
        f->EnterDataOK_Click();
        // Several data files are corrected once the several-files question has its answer.
        if (g.ndlu > 1) forms::form<FMult>().CMult_Click(g.imult);
        ASSERT_TRUE(forms::form<Form3>().Visible());
        forms::clearMessages();
        forms::form<Form3>().Cstorefile.Click();
        d = &forms::form<fStoreFile>();
        ASSERT_TRUE(d->Visible());
        EXPECT_FALSE(d->Tstorefile.Visible());
        n = g.inxny;
        for (int k = 1; k <= g.ndlu; ++k) {
            I.emplace_back(&g.SampleInt(1) + (k - 1) * n, &g.SampleInt(1) + k * n);
            E.emplace_back(&g.SampleErr(1) + (k - 1) * n, &g.SampleErr(1) + k * n);
        }
    }
    // A FITS image as the one data file, without reference, water or background: data of no raw ORN file.
    void chooseFitsImage() {
        g.iRefFile = g.iCalFile = g.iBckFile = 0;
        for (int s = 1; s <= 4; ++s) g.C_fn(s).clear();
        g.idsource = 6;
        g.LComboSource = "FIT";
        writeFits(path("tmp/imgA.fits"), FitsFixture{},
                  [](long c, long r) { return inCorner(c, r, 100, 90) ? 3.0 : 100.0 + c; });
        sample("tmp/imgA.fits");
    }
    // A mode button, the suffix typed, Enter.
    void store(forms::CommandButton& mode, const std::string& suffix) {
        mode.Click();
        EXPECT_TRUE(d->Tstorefile.Visible());
        d->Tstorefile.Text(suffix);
        EXPECT_EQ(d->Tstorefile.KeyPress(13), 0);
    }
    // A Berlin file the reader takes by its name (it wants a first letter "D").
    std::string asBerlinName(const std::string& relative) {
        const std::string copy = path("tmp/D" + fs::path(relative).filename().string());
        fs::copy_file(path(relative), copy, fs::copy_options::overwrite_existing);
        return copy;
    }
    fStoreFile* d = nullptr;
    long n = 0;
    std::vector<std::vector<float>> I, E;
};

// Mode 1: the corrected ORN file reads back to the values, errors, header and trailer values written.
TEST_F(StoreDialogTest, CorrectedOrnFileReadsBack) {
    ASSERT_FALSE(fs::exists(path("data")));
    readAndOpen();
    const std::string rawHeader = g.C_Cartit(9 * 25 + g.Nbc + 1);
    store(d->StoreFileORN, "001");
    EXPECT_FALSE(d->Visible());
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_TRUE(fs::is_directory(path("data"))) << "the folder is made";
    EXPECT_EQ(g.storeName(1), "data/KQsphere.001");
    EXPECT_TRUE(d->Lstorefile2.Visible());
    EXPECT_EQ(d->Lstorefile2.Caption(),
              "The data file will be stored in \n\r" + path("data/") + " as:\n\rKQsphere.001");

    ASSERT_EQ(FVreadORN(path("data/KQsphere.001"), 6), 0);
    for (long i = 1; i <= n; ++i) {
        ASSERT_EQ(g.buffer(i), asWrittenOrn(I[0][i - 1])) << i;
        ASSERT_EQ(g.bufferu2(i), asWrittenOrn(E[0][i - 1])) << i;
    }
    EXPECT_EQ(g.C_Cartit(9 * 25 + 6), rawHeader);
    EXPECT_EQ(g.Trans(6), 0.83f); // the sample's own trailer
    EXPECT_EQ(g.Thick(6), 0.1f);
    EXPECT_EQ(g.Wav(6), 6.0f);
}

// Mode 2: the corrected Berlin file reads back to the map written, with the wavelength and the distance
// of data file 1 (converted to metres once: 2000 mm is SD=2).
TEST_F(StoreDialogTest, CorrectedBerlinFileReadsBack) {
    readAndOpen();
    const float divisor = g.Wnorm == "on" ? g.calav : 1.0f;
    forms::form<Form3>().Cstorefile.Click();
    store(d->StoreFileBerlin, "b");
    EXPECT_FALSE(d->Visible());
    const std::string relative = "data/KQsphere.b";
    EXPECT_EQ(g.fileNameBer, path(relative));
    const std::string text = read(relative);
    EXPECT_NE(text.find("\r\nSD=2\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nLambda=6\r\n"), std::string::npos);
    ASSERT_EQ(FVreadBer(asBerlinName(relative), 6), 0);
    EXPECT_EQ(g.Dist(6), 2000.0f);
    EXPECT_EQ(g.Wav(6), 6.0f);
    for (long i = 1; i <= n; ++i) ASSERT_EQ(g.buffer(i), asWrittenSci(I[0][i - 1] / divisor)) << i;
    EXPECT_TRUE(forms::shownMessages().empty());
}

// Modes 3 and 4: the raw Berlin conversion reads back to the counts written, with the errors once
// corrected (mode 3 with correction files); its trailer is the raw file's own, from the end of the counts.
TEST_F(StoreDialogTest, ConversionToBerlinReadsBack) {
    readAndOpen();
    const std::string out = "data/D000sphere.txt";
    store(d->CconvertORNtoBer, "x");
    EXPECT_FALSE(d->Visible());
    EXPECT_FALSE(d->Lstorefile2.Visible());
    EXPECT_EQ(g.ConvBer, "yes");
    std::string text = read(out);
    EXPECT_NE(text.find("\r\n%Comment\r\nThickness Sample =0.1\r\n"), std::string::npos);
    EXPECT_EQ(text.find('\b'), std::string::npos) << "no count byte in the trailer";
    ASSERT_EQ(FVreadBer(path(out), 6), 0);
    EXPECT_EQ(g.calibrdat, " ");
    for (long i = 1; i <= n; ++i) ASSERT_EQ(g.buffer(i), twoDecimals(I[0][i - 1])) << i;

    forms::form<Form3>().Cstorefile.Click();
    forms::queueAnswer(forms::vbYes); // the file of mode 4 is there
    store(d->StoreFileORNBer, "x");
    EXPECT_EQ(g.calibrdat, "C");
    text = read(out);
    EXPECT_NE(text.find("\r\n%TcarText\r\n\r\nThickness Sample =0.1\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nsample file     KQsphere.dat\r\n"), std::string::npos);
    ASSERT_EQ(FVreadBer(path(out), 6), 0);
    EXPECT_EQ(g.calibrmark, "CCCCCCCCCC");
    for (long i = 1; i <= n; ++i) {
        ASSERT_EQ(g.buffer(i), twoDecimals(I[0][i - 1])) << i;
        if (std::isfinite(I[0][i - 1])) {
            ASSERT_EQ(g.bufferu2(i), twoDecimals(E[0][i - 1])) << i;
        }
    }
}

// The files of the tmp folder.
std::vector<std::string> tmpNames(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir + "tmp")) names.push_back(e.path().filename().string());
    return names;
}

// In a plain treatment (no serial run prepared) mode 4 converts the loaded files and nothing more: no
// serial run starts, no step is recorded, no picture or results table is written, no message shown.
TEST_F(StoreDialogTest, ConversionInAPlainTreatmentStartsNoSerialRun) {
    readAndOpen();
    ASSERT_EQ(g.nseqrank, 0);
    const std::vector<std::string> tmpBefore = tmpNames(dir);
    store(d->CconvertORNtoBer, "x");
    EXPECT_TRUE(fs::exists(path("data/D000sphere.txt")));
    Form3& w = forms::form<Form3>();
    EXPECT_FALSE(w.TimerSeq.Enabled());
    // Time passes: a step timer left on would play its steps now.
    for (int tick = 0; tick < 40 && w.TimerSeq.Enabled(); ++tick) w.TimerSeq_Timer();
    EXPECT_EQ(g.nseqrank, 0);
    EXPECT_EQ(read("datv/store_seq.txt"), "");
    EXPECT_EQ(g.nSeqSteps, 0);
    EXPECT_EQ(tmpNames(dir), tmpBefore);
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
}

// With a serial run prepared (two data files taken one after the other), mode 4 records the conversion
// under the step names the player plays, every time it runs, and starts the run: the results table
// with the first file's row, then the second file in place and the step timer on.
TEST_F(StoreDialogTest, ConversionInAPreparedSerialRunRecordsItsStepsAndStartsTheRun) {
    secondSample("sample/KQwater.dat");
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    forms::form<FMult>().CMult_Click(1);
    ASSERT_EQ(g.nseqrank, 1);
    readAndOpen();
    Form3& w = forms::form<Form3>();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 2) {
            g.nseqrank = 1;
            w.Cstorefile.Click();
            forms::queueAnswer(forms::vbYes); // the file of the first conversion is there
        }
        forms::clearMessages();
        store(d->CconvertORNtoBer, "x");
        EXPECT_TRUE(w.TimerSeq.Enabled());
        EXPECT_EQ(g.nseqrank, 2);
        EXPECT_EQ(g.C_fn(g.Nbc + 1), path("sample/KQwater.dat"));
        ASSERT_FALSE(g.seqResPath.empty());
        EXPECT_TRUE(fs::exists(path("tmp/" + g.seqResPath)));
        // The question on the file of the first conversion, nothing else.
        EXPECT_EQ(forms::shownMessages().size(), run == 1 ? 0u : 1u);
        w.TimerSeq.Enabled(false);
        g.C_fn(g.Nbc + 1) = path("sample/KQsphere.dat");
    }
    EXPECT_EQ(read("datv/store_seq.txt"), "DrawMap\r\nDrawMap\r\nStore_file_as_Ber\r\nEndSeq\r\nDrawMap\r\n"
                                          "Store_file_as_Ber\r\nEndSeq\r\n");
    EXPECT_EQ(g.SeqSteps(3), seqstep::StoreFileAsBer);
    EXPECT_EQ(g.lastSeqStep, seqstep::EndSeq);
}

// An existing file is replaced only when the user says so; the other answer leaves it and the dialog.
TEST_F(StoreDialogTest, AnExistingFileIsReplacedOnlyOnYes) {
    readAndOpen();
    fs::create_directories(path("data"));
    write("data/KQsphere.001", "mine");
    forms::queueAnswer(forms::vbNo);
    store(d->StoreFileORN, "001");
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0],
              "The file " + path("data/KQsphere.001") + " already exists.\n\rDo you want to replace it?");
    EXPECT_EQ(read("data/KQsphere.001"), "mine");
    EXPECT_TRUE(d->Visible());

    forms::queueAnswer(forms::vbYes);
    store(d->StoreFileORN, "001");
    EXPECT_FALSE(d->Visible());
    EXPECT_EQ(read("data/KQsphere.001").substr(0, 6), "KQ0101");
}

// A suffix that leads out of the data folder is refused; an empty one only hides the dialog.
TEST_F(StoreDialogTest, BadSuffixesWriteNothing) {
    readAndOpen();
    fs::create_directories(path("data"));
    for (const char* bad : {"../x", "/x", "a\\b", ".."}) {
        SCOPED_TRACE(bad);
        forms::clearMessages();
        store(d->StoreFileORN, bad);
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        EXPECT_EQ(forms::shownMessages()[0].substr(0, 11 + std::string(bad).size()),
                  std::string("The suffix ") + bad);
        EXPECT_TRUE(d->Visible());
    }
    store(d->StoreFileBerlin, "");
    EXPECT_FALSE(d->Visible());
    EXPECT_TRUE(fs::is_empty(path("data")));
    EXPECT_FALSE(fs::exists(path("KQsphere.x")));
    EXPECT_FALSE(fs::exists(path("x")));
}

// Where the data folder cannot be made, or the raw file behind the data is gone, a message says so and
// nothing is written.
TEST_F(StoreDialogTest, NoFolderOrNoRawFileWritesNothing) {
    readAndOpen();
    write("data", "a file where the folder goes");
    store(d->StoreFileORN, "001");
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "The folder " + path("data/") + " cannot be created");
    fs::remove(path("data"));

    // The raw file gone: said when the mode is chosen, before a suffix is asked for.
    forms::clearMessages();
    d->Tstorefile.Visible(false);
    const std::string raw = g.C_fn(g.Nbc + 1);
    fs::rename(raw, raw + ".moved");
    d->StoreFileORN.Click();
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "The filename : " + raw + " cannot be found");
    EXPECT_FALSE(d->Tstorefile.Visible());
    EXPECT_FALSE(fs::exists(path("data/KQsphere.001")));
}

// Two data files with their own headers, trailers and counts: each stored file carries its own.
TEST_F(StoreDialogTest, EachDataFileKeepsItsOwnHeaderAndContext) {
    const char* names[] = {"KQfirst.dat", "KQsecond.dat"};
    const char* transmissions[] = {"0.71", "0.62"};
    for (int k = 0; k < 2; ++k) {
        OrnRawFile raw;
        raw.header.head1 = "KQ0101";
        raw.header.sampleName = k == 0 ? "first" : "second";
        raw.header.monitorText = "  150000";
        raw.header.date = "14/03/2024";
        raw.counts.assign(128 * 128, 10u * static_cast<uint32_t>(k + 1));
        raw.trailer = std::string("\r\nThickness Sample =0.1\r\nTransmission =") + transmissions[k] +
                      "\r\nLambda (lecture) =6\r\n";
        writeBinaryFile(path(std::string("sample/") + names[k]), ornRawBytes(raw));
    }
    sample("sample/KQfirst.dat");
    secondSample("sample/KQsecond.dat");
    g.imult = 2;
    readAndOpen();
    ASSERT_EQ(g.ndlu, 2);
    store(d->StoreFileORN, "001");
    EXPECT_TRUE(forms::shownMessages().empty());
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(names[k]);
        const std::string stored = std::string("data/") + (k == 0 ? "KQfirst.001" : "KQsecond.001");
        ASSERT_EQ(FVreadORN(path(stored), 6), 0);
        EXPECT_EQ(g.C_Cartit(2 * 25 + 6), k == 0 ? "first       " : "second      ");
        EXPECT_EQ(g.Trans(6), *singleOfText(transmissions[k]));
        EXPECT_NE(read(stored).find(std::string("\r\nsample file      ") + names[k] + "\r\n"),
                  std::string::npos);
        for (long i = 1; i <= n; ++i) {
            ASSERT_EQ(g.buffer(i), asWrittenOrn(I[k][i - 1])) << i;
            ASSERT_EQ(g.bufferu2(i), asWrittenOrn(E[k][i - 1])) << i;
        }
    }

    forms::form<Form3>().Cstorefile.Click();
    store(d->StoreFileORNBer, "x");
    for (int k = 0; k < 2; ++k) {
        const std::string text = read(std::string("data/D000") + (k == 0 ? "first" : "second") + ".txt");
        EXPECT_NE(text.find(std::string("\r\nTransmission =") + transmissions[k] + "\r\n"),
                  std::string::npos);
        EXPECT_NE(text.find(std::string("\r\nsample file     ") + names[k] + "\r\n"), std::string::npos);
    }
}

} // namespace

namespace {

// FITS data in the workspace: a corrected ORN file (alone or in the Berlin form) takes the records of the
// raw ORN file the data were read from, which these data have none of. The dialog says so when the mode is
// chosen: it asked for a suffix first and only then refused. The refused choice leaves the dialog as it
// was (the mode armed before, its suffix box), and nothing is written.
TEST_F(StoreDialogTest, DataNotOfARawOrnFileAreSaidSoWhenTheModeIsChosen) {
    chooseFitsImage();
    readAndOpen();
    fs::create_directories(path("data"));
    write("data/imgA.001", "mine");
    const std::string refusal =
        "No corrected ORN file can be stored: the data are not of a raw ORN file.\n\rThe data file " +
        path("tmp/imgA.fits") + " was read as a file of FIT.";
    for (forms::CommandButton* mode : {&d->StoreFileORN, &d->StoreFileORNBer}) {
        SCOPED_TRACE(mode->Caption());
        forms::clearMessages();
        d->Lstorefile2.Caption("");
        d->Lstorefile2.Visible(false);
        const int16_t before = g.imodeStore;
        mode->Click();
        ASSERT_EQ(forms::shownMessages().size(), 1u) << forms::shownMessages().front();
        EXPECT_EQ(forms::shownMessages()[0], refusal);
        EXPECT_FALSE(d->Tstorefile.Visible()) << "no suffix is asked for";
        EXPECT_FALSE(d->Lstorefile1.Visible());
        EXPECT_EQ(g.imodeStore, before);
        EXPECT_FALSE(d->Lstorefile2.Visible());
        EXPECT_EQ(d->Lstorefile2.Caption(), "");
        EXPECT_TRUE(d->Visible()) << "the user may choose another store";
    }
    // A Berlin file can be stored from these data: its mode stays armed when a corrected ORN file is
    // then refused.
    forms::clearMessages();
    d->StoreFileBerlin.Click();
    EXPECT_TRUE(forms::shownMessages().empty());
    ASSERT_TRUE(d->Tstorefile.Visible());
    d->StoreFileORN.Click();
    ASSERT_EQ(forms::shownMessages(), std::vector<std::string>{refusal});
    EXPECT_EQ(g.imodeStore, 2);
    EXPECT_TRUE(d->Tstorefile.Visible());
    EXPECT_EQ(read("data/imgA.001"), "mine");
    EXPECT_FALSE(fs::exists(path("data/D000A.txt")));
}

// Raw ORN data when the mode is chosen, other data read before Enter (the dialog stays open): the store
// still refuses at Enter.
TEST_F(StoreDialogTest, DataReadAfterTheModeWasChosenAreCheckedAtEnter) {
    readAndOpen();
    d->StoreFileORN.Click();
    ASSERT_TRUE(d->Tstorefile.Visible());
    ASSERT_TRUE(forms::shownMessages().empty());
    chooseFitsImage();
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    forms::clearMessages();
    d->Tstorefile.Text("001");
    EXPECT_EQ(d->Tstorefile_f(), fStoreFile::kRefused);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0].substr(0, 38), "No corrected ORN file can be stored: t");
    EXPECT_FALSE(fs::exists(path("data/imgA.001")));
}

// A corrected ORN file stored, then read as the data: it is not a raw ORN file, and the dialog says so when
// the mode is chosen.
TEST_F(StoreDialogTest, ACorrectedOrnFileReadAsDataIsSaidSoWhenTheModeIsChosen) {
    readAndOpen();
    store(d->StoreFileORN, "001");
    ASSERT_TRUE(fs::exists(path("data/KQsphere.001")));
    sample("data/KQsphere.001");
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    forms::clearMessages();
    forms::form<Form3>().Cstorefile.Click();
    d->Lstorefile2.Visible(false);
    d->Tstorefile.Visible(false);
    d->StoreFileORN.Click();
    EXPECT_FALSE(d->Tstorefile.Visible());
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0],
              "No corrected ORN file can be stored: the data are not of a raw ORN file.\n\rThe data file " +
                  path("data/KQsphere.001") + ": its name is not that of a raw ORN file");
    EXPECT_FALSE(d->Lstorefile2.Visible());
    EXPECT_FALSE(fs::exists(path("data/KQsphere.002")));
}

} // namespace
