/*
 * Checks that pinvam solves AM x = B: system() builds B from a chosen x, and the solution left in
 * g.dpar must give that x back. Input, result and message list are global, so SetUp resets them
 * before each test. A singular matrix must instead give code 2 and one message.
 */
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fit/increments.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"

namespace {

class IncrementTest : public ::testing::Test {
protected:
    void SetUp() override {
        g = ProgramState{};
        forms::setServiceMode(forms::ServiceMode::Scripted);
        forms::clearMessages();
    }
    // AM from the full symmetric rows, B = AM x.
    void system(std::initializer_list<std::initializer_list<double>> rows, std::vector<double> x) {
        g.m = static_cast<int16_t>(rows.size());
        int i = 1;
        for (const auto& row : rows) {
            int j = 1;
            g.B(i) = 0;
            for (double a : row) {
                // Only the lower triangle is stored, packed row by row from index 1: row 3, column
                // 2 goes to 3 * 2 / 2 + 2 = 5.
                if (j <= i) g.AM(i * (i - 1) / 2 + j) = a;
                // B needs the whole row, including the elements right of the diagonal that AM
                // leaves out: {1, 4, 2} with x = {1, -2, 3} gives 1 - 8 + 6 = -1.
                g.B(i) += a * x[static_cast<size_t>(j - 1)];
                ++j;
            }
            ++i;
        }
    }
};

TEST_F(IncrementTest, SolvesWithAndWithoutColumnExchanges) {
    struct Case {
        std::initializer_list<std::initializer_list<double>> rows;
        std::vector<double> x;
    } cases[] = {
        {{{4, 0, 0}, {0, 0.5, 0}, {0, 0, 2}}, {1, -2, 3}}, // diagonal
        {{{1, 4, 2}, {4, 3, 1}, {2, 1, 5}}, {1, -2, 3}},   // largest of row 1 right of it
        {{{1e-3, 2, 0, 1}, {2, 1, 3, 0}, {0, 3, 1, 2}, {1, 0, 2, 7}}, {0.5, 4, -1, 2}},
        {{{3}}, {-0.25}},
    };
    for (const Case& c : cases) {
        system(c.rows, c.x);
        EXPECT_EQ(pinvam(), 0);
        for (int j = 1; j <= g.m; ++j) EXPECT_NEAR(g.dpar(j), c.x[static_cast<size_t>(j - 1)], 1e-10) << j;
    }
    // An empty system counts as solved.
    g.m = 0;
    EXPECT_EQ(pinvam(), 0);
    EXPECT_TRUE(forms::shownMessages().empty());
}

// A parameter without influence on khi2 (a zero row), or two that act as one: message, 2, dpar kept.
TEST_F(IncrementTest, SingularCurvature) {
    for (auto rows : {std::initializer_list<std::initializer_list<double>>{{2, 0}, {0, 0}},
                      std::initializer_list<std::initializer_list<double>>{{1, 1}, {1, 1}}}) {
        forms::clearMessages();
        system(rows, {1, 1});
        // 42 is a marker: a partial solution written before the failure would overwrite it.
        g.dpar(1) = g.dpar(2) = 42;
        EXPECT_EQ(pinvam(), 2);
        EXPECT_EQ(g.dpar(1), 42);
        EXPECT_EQ(g.dpar(2), 42);
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        EXPECT_EQ(forms::shownMessages()[0],
                  "Crisis situation -> The curvature matrix cannot be inverted:\n\rImprove your model");
    }
}

} // namespace
