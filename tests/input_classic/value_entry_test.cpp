#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <string>
#include <vector>

#include "app/form1.h"
#include "input_classic/fenterdata.h"
#include "input_classic/layout.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/typing.h"

namespace {

constexpr int kEnter = 13;

class ValueEntryTest : public ClassicInputTest {
protected:
    static const std::vector<std::string>& messages() { return forms::shownMessages(); }
};

// What a data-row column stores in slot s of the arrays.
struct Column {
    const char* name;
    forms::ControlArray<forms::TextBox> FEnterData::*boxes;
    std::string& (*twin)(int s);
    float& (*value)(int s);
};

const Column kColumns[] = {
    {"monitor", &FEnterData::Mdata1, [](int s) -> std::string& { return g.C_Monit(s); },
     [](int s) -> float& { return g.Monit(s); }},
    {"transmission", &FEnterData::TData1, [](int s) -> std::string& { return g.C_Trans(s); },
     [](int s) -> float& { return g.Trans(s); }},
    {"wavelength", &FEnterData::WData1, [](int s) -> std::string& { return g.C_Wav(s); },
     [](int s) -> float& { return g.Wav(s); }},
    {"distance", &FEnterData::DData1, [](int s) -> std::string& { return g.C_Dist(s); },
     [](int s) -> float& { return g.Dist(s); }},
    {"centre X", &FEnterData::CentrXData, [](int s) -> std::string& { return g.C_Centre(s); },
     [](int s) -> float& { return g.Centre(s); }},
    {"centre Y", &FEnterData::CentrYData, [](int s) -> std::string& { return g.C_Centre(s + 20); },
     [](int s) -> float& { return g.Centre(s + 20); }},
    {"radius", &FEnterData::CentrSData, [](int s) -> std::string& { return g.C_Centre(s + 40); },
     [](int s) -> float& { return g.Centre(s + 40); }},
    {"thickness", &FEnterData::ThData1, [](int s) -> std::string& { return g.C_Thick(s); },
     [](int s) -> float& { return g.Thick(s); }},
};

TEST_F(ValueEntryTest, DataRowValueFillsDownToTheLastRow) {
    g.nx = g.ny = 2000; // no centre warning
    g.NbSamples = 15;
    for (const Column& c : kColumns) {
        SCOPED_TRACE(c.name);
        for (int s = 1; s <= 20; ++s) {
            c.twin(s) = "7";
            c.value(s) = 7;
        }
        forms::ControlArray<forms::TextBox>& boxes = f->*c.boxes;
        // Within what each value can mean: a transmission is at most 1.
        const bool transmission = c.name == std::string("transmission");
        const std::string typed = transmission ? "0.15" : "1500";
        const float typedValue = transmission ? 0.15f : 1500;
        boxes[2].Text(typed);
        boxes[2].KeyPress('0'); // any key but Enter is the box's own business
        EXPECT_EQ(c.twin(g.Nbc + 3), "7");
        boxes[2].KeyPress(kEnter);
        for (int s = 1; s <= 20; ++s) {
            const bool filled = s >= g.Nbc + 3;
            EXPECT_EQ(c.twin(s), filled ? typed : "7") << s;
            EXPECT_EQ(c.value(s), filled ? typedValue : 7) << s;
        }
        // The refill shows the slots in their rows.
        EXPECT_EQ(boxes[15].Text(), typed);
        // The last row holds data file 16 only.
        boxes[15].Text("0.3");
        boxes[15].KeyPress(kEnter);
        EXPECT_EQ(c.value(20), 0.3f);
        EXPECT_EQ(c.value(19), typedValue);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(ValueEntryTest, ContextValuesFilesAndFlags) {
    g.nx = g.ny = 128;
    g.Ecell = 5;
    g.EDist = 2000;
    f->WData1[0].Text("6");
    f->WData1[0].KeyPress(kEnter);
    EXPECT_EQ(g.EWav, 6);
    EXPECT_EQ(g.wavflag, 1);
    EXPECT_EQ(g.distflag, 0);
    EXPECT_EQ(read("datv/MKQWavDist.txt"), " 6 \r\n 2000 \r\n");

    f->DData1[3].Text("1500.5");
    f->DData1[3].KeyPress(kEnter);
    EXPECT_EQ(g.distflag, 1);
    EXPECT_EQ(read("datv/MKQWavDist.txt"), " 6 \r\n 1500.5 \r\n");

    // Centre X also takes the centre Y of the last slot it wrote.
    g.Centre(40) = 60;
    f->CentrXData[0].Text("61.5");
    f->CentrXData[0].KeyPress(kEnter);
    EXPECT_EQ(g.ECentreX, 61.5f);
    EXPECT_EQ(g.ECentreY, 60);
    // The 20 pairs: the first four as the load read them, then data files 1 to 16.
    const std::string centres = read("datv/MKQcentre.txt");
    EXPECT_EQ(centres.rfind("64.5 64.5 64.5 64.5 64.5 64.5 64.5 64.5 61.5 64.5 61.5 ", 0), 0u);
    EXPECT_TRUE(centres.ends_with(" 61.5 60 \r\n"));

    f->CentrSData[0].Text("4.5");
    f->CentrSData[0].KeyPress(kEnter);
    EXPECT_EQ(g.EradBC, 4.5f);
    EXPECT_EQ(g.radBCflag, 1);
    EXPECT_EQ(read("datv/MKQradBC.txt"), "4.5 5\r\n");

    // The cell size is one value for all files: the box gets the checked text back, an exponent the user
    // typed worked out.
    typeInto(f->CData1[2], "1.5E-1");
    f->CData1[2].KeyPress(kEnter);
    EXPECT_EQ(g.Ecell, 0.15f);
    EXPECT_EQ(f->CData1[2].Text(), "0.15");
    EXPECT_EQ(f->CData1[0].Text(), "0.15");
    EXPECT_TRUE(messages().empty());
}

TEST_F(ValueEntryTest, InvalidCharacters) {
    struct Case {
        forms::ControlArray<forms::TextBox> FEnterData::*boxes;
        std::string message;
    };
    const Case cases[] = {
        {&FEnterData::Mdata1, "Data file 2: There is an invalid character:  a\n\r12a"},
        {&FEnterData::TData1, "Data file 2: There is an invalid character:  a"},
        {&FEnterData::CentrSData, "Data file 2: There is an invalid character:  a"},
        {&FEnterData::CData1, "Data file 2: There is an invalid character:  a\n\r12a"},
    };
    g.Ecell = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        forms::clearMessages();
        for (int s = 1; s <= 20; ++s) g.C_Monit(s) = g.C_Trans(s) = g.C_Centre(s + 40) = "7";
        write("datv/MKQradBC.txt", "old\r\n");
        (f->*c.boxes)[1].Text("12a");
        (f->*c.boxes)[1].KeyPress(kEnter);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        // The typed row's twin holds the text, its value and the later rows are untouched.
        if (c.boxes == &FEnterData::Mdata1) {
            EXPECT_EQ(g.C_Monit(g.Nbc + 2), "12a");
        }
        EXPECT_EQ(g.C_Monit(g.Nbc + 3), "7");
        EXPECT_EQ(g.C_Trans(g.Nbc + 3), "7");
        EXPECT_EQ(g.C_Centre(g.Nbc + 43), "7");
        EXPECT_EQ(g.Monit(g.Nbc + 2), 0);
        EXPECT_EQ(g.Ecell, 5);
        EXPECT_EQ(read("datv/MKQradBC.txt"), "old\r\n");
        EXPECT_EQ(g.radBCflag, 0);
    }
}

TEST_F(ValueEntryTest, CentreOffTheDetectorWarnsOnce) {
    g.nx = g.ny = 128;
    f->CentrXData[0].Text("200");
    f->CentrXData[0].KeyPress(kEnter);
    EXPECT_EQ(messages(),
              std::vector<std::string>{
                  "At least one of the centre coordinates is off limits,\n\rYou may correct it or keep it"});
    EXPECT_EQ(g.ECentreX, 200); // kept
    f->CentrYData[0].Text("-3");
    f->CentrYData[0].KeyPress(kEnter);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(g.ECentreY, -3);
}

TEST_F(ValueEntryTest, RoleRowsTakeTheValueAsTyped) {
    f->TReference.Text("0.5");
    f->TReference.KeyPress(kEnter);
    EXPECT_EQ(g.C_Trans(1), "0.5");
    EXPECT_EQ(g.Trans(1), 0.5f);
    EXPECT_EQ(g.C_Trans(2), "");

    // Centre, radius and thickness of a role row become those of every file.
    f->ThReference.Text("0.1");
    f->ThReference.KeyPress(kEnter);
    f->CentrSCalibration.Text("3");
    f->CentrSCalibration.KeyPress(kEnter);
    for (int s = 1; s <= 20; ++s) {
        EXPECT_EQ(g.C_Thick(s), "0.1");
        EXPECT_EQ(g.Centre(s + 40), 3);
    }
    EXPECT_EQ(f->ThData1[0].Text(), "0.1");

    f->CBackground.Text("2.5");
    f->CBackground.KeyPress(kEnter);
    EXPECT_EQ(g.Ecell, 2.5f);
    EXPECT_EQ(f->Creference.Text(), "2.5");
    EXPECT_TRUE(messages().empty());

    // A refused text stores nothing.
    f->MCalibration.Text("1x");
    f->MCalibration.KeyPress(kEnter);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"The calibration: There is an invalid character:  x\n\r1x"});
    EXPECT_EQ(g.C_Monit(2), "");
    EXPECT_EQ(f->cvf("12.5"), 0);
    EXPECT_EQ(messages().size(), 1u);
}

// Enter refuses a value the OK would refuse in a row it goes to, in the OK's words, and stores nothing; the
// same text is taken where no row refuses it (a role not chosen, a data row beyond the files).
TEST_F(ValueEntryTest, EnterRefusesWhatOkRefuses) {
    const struct {
        forms::TextBox* box;
        const char* text;
        const char* said; // "" taken
    } cases[] = {
        {&f->TCalibration, "0", "The calibration transmission box is empty"},
        {&f->MReference, "",
         "At least one of the text box is empty,\n\rYou must fill all boxes before  clicking OK"},
        {&f->ThReference, "0",
         "The thickness typed here goes to every row: The calibration thickness box is empty"},
        {&f->ThEmptybeam, "",
         "The thickness typed here goes to every row: At least one of the text box is empty,\n\rYou must "
         "fill "
         "all boxes before  clicking OK"},
        {&f->Mdata1[0], "", "Some informations are missing"},
        {&f->CentrSData[0], "0", "The beam-catcher radius cannot be 0"},
        {&f->Mdata1[1], "", ""},   // data file 2 is not loaded
        {&f->TBackground, "", ""}, // no background file chosen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box->Name()) + " \"" + c.text + "\"");
        g.iRefFile = g.iCalFile = 1;
        g.iBckFile = 0;
        g.ndlu = 1;
        for (int s = 1; s <= 20; ++s) {
            g.C_Monit(s) = g.C_Trans(s) = g.C_Thick(s) = g.C_Centre(s + 40) = "0.5";
            g.Monit(s) = g.Trans(s) = g.Thick(s) = g.Centre(s + 40) = 0.5f;
        }
        const FormatsState before = g;
        forms::clearMessages();
        c.box->Text(c.text);
        c.box->KeyPress(kEnter);
        if (*c.said != 0) {
            EXPECT_EQ(messages(), std::vector<std::string>{c.said});
            EXPECT_TRUE(static_cast<const FormatsState&>(g) == before) << "nothing stored";
        } else {
            EXPECT_TRUE(messages().empty());
            EXPECT_FALSE(static_cast<const FormatsState&>(g) == before);
        }
    }
}

TEST_F(ValueEntryTest, EnterMovesToTheNextVisibleBox) {
    g.iRefFile = 1;
    PosiWindows1();
    f->Show();
    QApplication::setActiveWindow(f->widget());
    f->MReference.Text("1000");
    f->MReference.KeyPress(kEnter);
    auto* next = qobject_cast<QLineEdit*>(f->TReference.widget());
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(next->selectedText().toStdString(), next->text().toStdString());
    // The last box of a row keeps the focus.
    f->ThReference.SetFocus();
    f->ThReference.KeyPress(kEnter);
    EXPECT_EQ(QApplication::focusWidget(), f->ThReference.widget());
}

TEST_F(ValueEntryTest, WaterFactorBox) {
    f->FW.Text("");
    f->FW.KeyPress(kEnter);
    EXPECT_EQ(f->FW.Text(), "1.");
    EXPECT_EQ(g.Fw, 1);
    f->FW.Text("0");
    f->FW.KeyPress(kEnter);
    EXPECT_EQ(f->FW.Text(), "0");
    EXPECT_EQ(g.Fw, 1);
    f->FW.Text("0.9");
    f->FW.KeyPress(kEnter);
    EXPECT_EQ(g.Fw, 0.9f);
}

} // namespace
