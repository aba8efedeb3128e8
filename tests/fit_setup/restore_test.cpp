#include <gtest/gtest.h>

#include "app/history.h"
#include "fit_model_fixture.h"
#include "fit_setup/fit_records.h"
#include "platform/forms/message_box.h"
#include "platform/text_io.h"
#include "support/typing.h"

namespace {

std::vector<std::string> rowBoxes(FFit& f, int16_t r) {
    return {f.TParValue[r].Text(), f.TParLL[r].Text(), f.TParHL[r].Text()};
}

} // namespace

class FitRestore : public FitModelTest {
protected:
    // A model of a background and one function of one parameter: two rows.
    void twoRows() {
        build({1, {{"sphere", 5, 1, 1}}});
        ASSERT_GE(g.MP, 2);
    }
    // A fit launched with these start values.
    void launched(double a, double b) {
        g.parr0(1) = a;
        g.parr0(2) = b;
        pushParameterLayer();
        g.ilayer = 1; // the results were shown
    }
};

TEST_F(FitRestore, TheLastStartValuesComeBackWithTheirBounds) {
    twoRows();
    launched(100, 0.5);
    form().CRestPrevPar_Click();
    EXPECT_EQ(rowBoxes(form(), 0), (std::vector<std::string>{"100.000", "33.333332", "300.000"}));
    EXPECT_EQ(rowBoxes(form(), 1), (std::vector<std::string>{"0.500", "0.16666667", "1.500"}));
    EXPECT_EQ(g.ilayer, 2);
    // Recorded with the layer the next restore would use.
    const std::string history = read("datv/history_test.txt");
    EXPECT_EQ(history, "FitContext\r\n2\r\n");
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
}

TEST_F(FitRestore, ElevenRestoresGoBackTenFitsThenStartAgain) {
    twoRows();
    for (int fit = 10; fit >= 1; --fit) launched(fit, 0); // layer k holds the start value k
    std::vector<std::string> restored;
    for (int i = 0; i < 11; ++i) {
        ASSERT_EQ(form().CRestPrevPar_f(), 0);
        restored.push_back(form().TParValue[0].Text());
    }
    EXPECT_EQ(restored, (std::vector<std::string>{"1.000", "2.000", "3.000", "4.000", "5.000", "6.000",
                                                  "7.000", "8.000", "9.000", "10.000", "1.000"}));
}

TEST_F(FitRestore, ALayerOfAnotherModelIsRefused) {
    twoRows();
    launched(100, 0.5);
    form().TParValue[0].Text("7");
    g.ityp(1) = 6; // another model in slot 1
    form().CRestPrevPar_Click();
    EXPECT_EQ(g.istat, 1);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(form().TParValue[0].Text(), "7");
    EXPECT_EQ(g.ilayer, 1);
    EXPECT_FALSE(textio::isOrdinaryFile(path("datv/history_test.txt")));
    // The replayed record refuses it the same way.
    EXPECT_EQ(replayFitContextRecord("1"), 1);
    // With no rows at all nothing is filled: the layer is stepped and the restore recorded.
    forms::clearMessages();
    g.MP = 0;
    form().CRestPrevPar_Click();
    EXPECT_EQ(g.ilayer, 2);
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
    EXPECT_EQ(read("datv/history_test.txt"), "FitContext\r\n2\r\n");
}

TEST_F(FitRestore, RowsThatDoNotExistStopTheRestore) {
    twoRows();
    launched(100, 0.5);
    g.MP = static_cast<int16_t>(g.MP + 1); // a row the form does not have
    g.parsaveSig(1).clear();
    EXPECT_EQ(form().CRestPrevPar_f(), 1);
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{"This action is not currently possible"});
    EXPECT_EQ(g.ilayer, 1);
}

TEST_F(FitRestore, GoOnTakesThePresentValues) {
    twoRows();
    g.parr(1) = -6;
    g.parr(2) = 0.0004;
    form().CgoonPar_Click();
    EXPECT_EQ(rowBoxes(form(), 0), (std::vector<std::string>{"-6.000", "-2.000", "-18.000"}));
    EXPECT_EQ(rowBoxes(form(), 1), (std::vector<std::string>{"0.0004", "0.00013333333", "0.0012"}));
    EXPECT_FALSE(textio::isOrdinaryFile(path("datv/history_test.txt"))); // nothing recorded
}

TEST_F(FitRestore, AReplayedRestoreIsASerialRunStepOnce) {
    twoRows();
    launched(100, 0.5);
    g.nseqrank = 1;
    g.lastSeqStep = " ";
    EXPECT_EQ(replayFitContextRecord("1"), 0);
    EXPECT_EQ(form().TParValue[0].Text(), "100.000");
    EXPECT_EQ(g.lastSeqStep, "FitContext");
    const int16_t steps = g.nSeqSteps;
    EXPECT_EQ(replayFitContextRecord("2"), 0);
    EXPECT_EQ(g.nSeqSteps, steps);
}

// "Go on", "Restore" and a typed start value write texts that give back the very single float of the value
// and of its bounds, however small or long the value: the next RUN FIT starts from it.
TEST_F(FitRestore, ValuesAndBoundsComeBackAsTheSameFloat) {
    twoRows();
    const double values[] = {2.5e-5, 1.0 / 60, 100, 0.5, -6, 1e-9, 123456.789, 7.25e8, -3.3e-7};
    auto expectSame = [&](const char* how, int16_t r, double v, double lo, double hi) {
        SCOPED_TRACE(std::string(how) + " " + testing::PrintToString(v));
        const std::vector<std::string> t = rowBoxes(form(), r);
        EXPECT_EQ(static_cast<float>(valText(t[0])), static_cast<float>(v)) << t[0];
        EXPECT_EQ(static_cast<float>(valText(t[1])), static_cast<float>(lo)) << t[1];
        EXPECT_EQ(static_cast<float>(valText(t[2])), static_cast<float>(hi)) << t[2];
    };
    for (double v : values) {
        g.parr(2) = v;
        form().CgoonPar_Click();
        expectSame("go on", 1, v, v / 3, v * 3);

        launched(0, v);
        ASSERT_EQ(form().CRestPrevPar_f(), 0);
        expectSame("restore", 1, v, v / 3, v * 3);

        form().TParValue[1].Text(generalDouble(v));
        ASSERT_EQ(form().TParValue_f(1), 0);
        const double typed = valText(form().TParValue[1].Text());
        expectSame("typed", 1, typed, typed / 3, typed * 3);
    }
    // Values that FD2 writes exactly keep its form.
    g.parr(2) = 100;
    form().CgoonPar_Click();
    EXPECT_EQ(rowBoxes(form(), 1), (std::vector<std::string>{"100.000", "33.333332", "300.000"}));
    typeInto(form().TParValue[1], "3E2");
    ASSERT_EQ(form().TParValue_f(1), 0);
    EXPECT_EQ(rowBoxes(form(), 1), (std::vector<std::string>{"300", "100.00", "900.00"}));
    typeInto(form().TParValue[1], "2.5E-05");
    ASSERT_EQ(form().TParValue_f(1), 0);
    EXPECT_EQ(rowBoxes(form(), 1)[2], "7.5E-05");

    // The next RUN FIT takes a fitted 2.5e-5 back as it was, with working bounds.
    g.parr(2) = 2.5e-5;
    form().CgoonPar_Click();
    ASSERT_EQ(form().FitOK_f(), 0);
    EXPECT_EQ(static_cast<float>(g.parr(2)), 2.5e-5f);
    EXPECT_EQ(static_cast<float>(g.parlim(2, 1)), static_cast<float>(2.5e-5 / 3));
    EXPECT_EQ(static_cast<float>(g.parlim(2, 2)), 7.5e-5f);
}
