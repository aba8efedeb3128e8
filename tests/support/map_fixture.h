#pragma once
// The workspace window after a fresh start with a palette whose entries all differ, and small data maps
// laid out on it: what the map drawing and its read-outs are tried on.

#include <QImage>

#include <functional>
#include <string>

#include "app/form1.h"
#include "app/utilities.h"
#include "graphics/map_layout.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

// The colour of a palette entry as a picture shows it.
inline QRgb rgbOf(int32_t colour) {
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// A palette whose entries all differ, with red never equal to blue: a colour painted from the wrong
// entry, or with red and blue swapped, does not read back as the expected entry. Entry 1 is white and
// no entry is black (the colour of the texts).
inline void installTestPalette() {
    g.ncol = 256;
    g.colorTable(1) = 0xFFFFFF;
    for (int k = 2; k <= 256; ++k) {
        const int r = k - 1, gr = (k * 53) & 0xFF, b = (k - 1 + 128) & 0xFF;
        g.colorTable(k) = r | gr << 8 | b << 16;
    }
}

using Values = std::function<float(int f, int i, int j)>;

class MapTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        write("datv/MapIntensityType.txt", "I\r\n");
        write("datv/MapPalName.txt", "TK_13.pal\r\n");
        w = &forms::form<Form3>();
        installTestPalette();
        forms::clearMessages();
    }

    // `files` data files of nx x ny cells with intensities `value` and errors `error` (1 without), laid
    // out in panels (or embedded, with imult set before).
    void load(int files, int nx, int ny, const Values& value, const Values& error = nullptr) {
        g.nx = nx;
        g.ny = ny;
        g.inxny = nx * ny;
        g.ndlu = files;
        for (int f = 1; f <= files; ++f) {
            g.C_fn(g.Nbc + f) = "/data/runs/sample_" + std::to_string(f) + ".dat";
            for (int i = 1; i <= nx; ++i)
                for (int j = 1; j <= ny; ++j) {
                    const int32_t p = pixelIndex(i, j, f, nx, ny);
                    g.SampleInt(p) = value(f, i, j);
                    g.SampleErr(p) = error ? error(f, i, j) : 1.0f;
                }
        }
        MAPPOSI();
    }

    // A fit model: the plane b1 + b2 x + b3 y over the cells, set up as after a fit's start.
    static void planeModel(double b1, double b2, double b3) {
        g.idimfunc = 2;
        g.ifonc = 200;
        g.npbck = 3;
        g.MP = 3;
        g.nfunc = 0;
        g.ikresol = 0;
        g.parr(1) = b1;
        g.parr(2) = b2;
        g.parr(3) = b3;
    }

    Form3* w = nullptr;
};
