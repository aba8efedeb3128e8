/*
 * Finds the parameter increments of a fit cycle: pinvam unpacks the packed curvature into a square
 * work matrix, which solveByColumnPivots reduces in place. AM survives the solve but B is
 * overwritten, so another solve needs B computed afresh.
 */
#include "fit/increments.h"

#include <cmath>
#include <string>
#include <utility>

#include "app/logs.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

bool solveByColumnPivots(int m, Array2<double>& a, Array1<double>& b, Array1<double>& x) {
    // perm[c] is the unknown now held in column c; element 0 is unused, so m may be at most 43.
    int perm[44];
    for (int i = 1; i <= m; ++i) perm[i] = i;
    for (int r = 1; r <= m; ++r) {
        int h = r;
        double pivot = a(r, r);
        for (int c = r + 1; c <= m; ++c)
            if (std::abs(a(r, c)) > std::abs(pivot)) {
                pivot = a(r, c);
                h = c;
            }
        // A row left with zeros: a parameter, or a combination of them, on which khi2 does not depend. A
        // pivot that is not a number comes from a model that failed; it solves nothing either.
        if (pivot == 0 || !std::isfinite(pivot)) return false;
        if (h != r) {
            // Rows already reduced are swapped too, as they still hold entries right of column r.
            for (int i = 1; i <= m; ++i) std::swap(a(i, r), a(i, h));
            std::swap(perm[r], perm[h]);
        }
        for (int c = r; c <= m; ++c) a(r, c) /= pivot;
        b(r) /= pivot;
        for (int i = 1; i <= m; ++i) {
            if (i == r) continue;
            // Copied first, because the pass at c = r sets a(i, r) to 0.
            const double f = a(i, r);
            for (int c = r; c <= m; ++c) a(i, c) -= f * a(r, c);
            b(i) -= f * b(r);
        }
    }
    // Undoes the exchanges: if row 1 is (1, 4), column 2 gives the pivot, perm[1] is 2 and b(1) is
    // x(2).
    for (int i = 1; i <= m; ++i) x(perm[i]) = b(i);
    return true;
}

int16_t pinvam() {
    const int m = g.m;
    if (g.idebug > 0) {
        writeLog(" ");
        writeLog(" m=" + plainText(m));
    }
    // Element (3, 2) comes from AM(5).
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= i; ++j) g.AMwork(i, j) = g.AMwork(j, i) = g.AM(i * (i - 1) / 2 + j);
    if (g.idebug > 0) {
        for (int i = 1; i <= m; ++i) {
            std::string row;
            for (int j = 1; j <= i; ++j) row += plainText(g.AMwork(i, j)) + " ";
            writeLog(row);
        }
        writeLog(" ");
    }
    if (!solveByColumnPivots(m, g.AMwork, g.B, g.dpar)) {
        forms::MsgBox(std::string("Crisis situation -> The curvature matrix cannot be inverted:") + "\n\r" +
                      "Improve your model");
        return 2;
    }
    return 0;
}
