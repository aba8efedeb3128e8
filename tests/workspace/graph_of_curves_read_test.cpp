// Curves read from files, as a new user reads them (the classic input, the data format, "Read files OK
// draw"): every point the fit's khi2 counts is drawn with its symbol, inside the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "fit/khi2.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/berlin_fixtures.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

namespace {

struct Curve {
    std::vector<double> q, I, e;
};

// Spheres of radius 50 A (intensity 1000 at Q = 0) over a background of 0.1, errors of 3 %, the
// intensities times `scale`: the minima and the tail lie within a pixel of 0 on the linear graph.
Curve spheres(int points, double qmin, double qmax, double scale = 1) {
    Curve c;
    for (int i = 0; i < points; ++i) {
        const double q = qmin + (qmax - qmin) * i / (points - 1), u = 50 * q;
        const double a = 3 * (std::sin(u) - u * std::cos(u)) / (u * u * u);
        const double I = scale * (1000 * a * a + 0.1);
        c.q.push_back(q);
        c.I.push_back(I);
        c.e.push_back(0.03 * I);
    }
    return c;
}

class GraphOfCurvesRead : public ClassicSampleTest {
protected:
    // The curve written in the data format named, chosen as the one data file and read with "Read files
    // OK draw".
    void readAndDraw(const std::string& format, const Curve& c) {
        std::string name, text;
        if (format == "simple_1D") {
            name = "sample/curve.txt";
            for (size_t i = 0; i < c.q.size(); ++i) {
                char line[100];
                std::snprintf(line, sizeof line, "%.6g %.6g %.6g\r\n", c.q[i], c.I[i], c.e[i]);
                text += line;
            }
        } else {
            name = "sample/D0001.001";
            text =
                berlinCurveText({{"Title", "spheres R50"}, {"Lambda", "6"}, {"SD", "4"}}, c.q, c.I, c.e, ",");
        }
        write(name, text);
        f->Datatype.Text(format);
        f->Datatype_Click();
        g.iRefFile = g.iCalFile = g.iBckFile = 0;
        g.C_fn(1) = g.C_fn(2) = g.C_fn(3) = "";
        sample(name);
        f->CreadFilesOKDraw_Click();
    }
    // The points the khi2 counts: as many as the file holds, each with its symbol.
    static void everyCountedPointDrawn(int points) {
        std::vector<long> counted;
        for (long i = 1; i <= 11520; ++i)
            if (khi2CountsCurvePoint(g.xnt(i), g.amt(i), g.rnt(i))) counted.push_back(i);
        EXPECT_EQ(counted.size(), static_cast<size_t>(points));
        const std::set<long> drawn(&g.ptIdx(1), &g.ptIdx(1) + g.ptCount);
        std::vector<long> missing;
        for (long i : counted)
            if (drawn.count(i) == 0) missing.push_back(i);
        EXPECT_TRUE(missing.empty()) << missing.size() << " points without a symbol, the first at slot "
                                     << missing.front() << ": Q=" << g.graphX(missing.front())
                                     << " I=" << g.amt(missing.front()) << "; limits " << g.xmin << ".."
                                     << g.xmax << ", " << g.ymin << ".." << g.ymax;
        EXPECT_EQ(drawn.size(), counted.size());
    }
};

TEST_F(GraphOfCurvesRead, EveryPointTheKhi2CountsHasItsSymbol) {
    struct Case {
        const char* name;
        const char* format;
        int points;
        double qmin, qmax;
        double scale = 1;     // of the intensities
        int pointsBefore = 0; // a curve of that many points read first
    };
    const Case cases[] = {
        {"600 points from 0.001, beyond 360 slots", "simple_1D", 600, 0.001, 0.3},
        {"200 points from 0.03, padded towards Q = 0", "simple_1D", 200, 0.03, 0.3},
        {"Berlin_1, the first point at the lowest Q", "Berlin_1", 200, 0.03, 0.3},
        {"Berlin_1, 600 points", "Berlin_1", 600, 0.001, 0.3},
        {"in absolute units, the tail below 0.001", "simple_1D", 200, 0.03, 0.3, 1e-3},
        {"200 points read after 600", "simple_1D", 200, 0.03, 0.3, 1, 600},
        {"Berlin_1, 200 points read after 600", "Berlin_1", 200, 0.03, 0.3, 1, 600},
        {"600 points to 0.5 read after 200 to 0.3", "simple_1D", 600, 0.001, 0.5, 1, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicSampleTest::SetUp();
        if (c.pointsBefore > 0) readAndDraw(c.format, spheres(c.pointsBefore, 0.03, 0.3, 0.5));
        readAndDraw(c.format, spheres(c.points, c.qmin, c.qmax, c.scale));
        ASSERT_EQ(g.idimf, 1);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});

        everyCountedPointDrawn(c.points);
        // On every graph the user may choose, its limits computed afresh.
        const char* const graphs[][2] = {{"ln(Q)", "ln(I)"},
                                         {"Q*Q", "ln(I)"},
                                         {"Q", "Kratky_Q*Q*I=f(Q)"},
                                         {"1/Q", "1/I"},
                                         {"Q", "Intensity"}};
        for (const auto& graph : graphs) {
            SCOPED_TRACE(std::string(graph[0]) + " / " + graph[1]);
            graphScales(graph[0], graph[1]);
            everyCountedPointDrawn(c.points);
        }
    }
}

} // namespace
