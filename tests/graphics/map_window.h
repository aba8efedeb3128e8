#pragma once
// The workspace window after a fresh start, with a small data map drawn in the palette TK_13.pal and a
// plane as the fit model: what the colour-scale controls and the model view work on.

#include <QImage>

#include <cmath>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/palette.h"
#include "app/utilities.h"
#include "graphics/map_layout.h"
#include "graphics/map_renderer.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

class MapWindowTest : public WindowsTest {
protected:
    static constexpr int kN = 8; // cells along each side

    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        write("datv/MapIntensityType.txt", "I\r\n");
        write("datv/MapPalName.txt", "TK_13.pal\r\n");
        w = &forms::form<Form3>();
        // One file: intensities 10 .. 80 rising along x, errors 2, the beam catcher cell (1, 1) empty.
        g.idimf = 2;
        g.nx = g.ny = kN;
        g.inxny = kN * kN;
        g.ndlu = 1;
        g.C_fn(g.Nbc + 1) = dir + "sample/run.dat";
        for (int i = 1; i <= kN; ++i)
            for (int j = 1; j <= kN; ++j) {
                const int32_t p = pixelIndex(i, j, 1, kN, kN);
                g.SampleInt(p) = i == 1 && j == 1 ? 0.0f : 10.0f * i;
                g.SampleErr(p) = 2;
            }
        MAPPOSI();
        // The model: a plane of 40.
        g.idimfunc = 2;
        g.ifonc = 200;
        g.npbck = 3;
        g.MP = 3;
        g.nfunc = 0;
        g.ikresol = 0;
        g.parr(1) = 40;
        g.parr(2) = g.parr(3) = 0;
        g.IntType = "I";
        g.Imin = 10;
        g.Imax = 80;
        EXPECT_EQ(DRAWMAP(), 0);
        forms::clearMessages();
        forms::clearOpenFileScript();
    }
    void TearDown() override {
        forms::clearOpenFileScript();
        WindowsTest::TearDown();
    }

    std::string history() const { return readTextFile(g.histoPath); }
    std::string steps() const { return read("datv/store_seq.txt"); }

    // The colour a palette file gives entry k, as the picture shows it.
    static QRgb rgbOf(int32_t colour) {
        return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    }
    std::vector<int32_t> paletteFile(const std::string& name) const {
        textio::TextReader in;
        EXPECT_TRUE(in.open(path("PALETTES/" + name)));
        const PaletteText t = parsePalette(in);
        std::vector<int32_t> colours;
        for (const PaletteLine& l : t.lines) colours.push_back(paletteColor(l));
        return colours;
    }

    QPoint cellCentre(int i, int j) const {
        const double x = g.ixPanel1(1) + g.tr(1, 1) + (i - 0.5) * g.tr(2, 1);
        const double y = g.iyPanel1(1) + g.tr(4, 1) + (g.ny - j + 0.5) * g.tr(6, 1);
        return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
    }
    // The palette index the last drawing put at a point of the map picture.
    int indexAt(QPoint p) const {
        const int32_t k = (p.x() - g.ipc1x) * g.mapSurfH + (p.y() - g.ipc1y) + 1;
        const int16_t idx = g.mapPixIdx(k);
        return idx == 0 ? 1 : idx;
    }
    QRgb pixelAt(QPoint p) const { return w->pct.image().pixel(p) & 0xFFFFFF; }

    // Every cell painted in the colour the current table gives its index; the indexes, cell by cell.
    std::vector<int> expectCellsInCurrentPalette() const {
        std::vector<int> indexes;
        int wrong = 0;
        for (int i = 1; i <= kN; ++i)
            for (int j = 1; j <= kN; ++j) {
                const QPoint p = cellCentre(i, j);
                const int idx = indexAt(p);
                indexes.push_back(idx);
                wrong += pixelAt(p) != (rgbOf(g.colorTable(idx)) & 0xFFFFFF);
            }
        EXPECT_EQ(wrong, 0);
        return indexes;
    }

    // A column of the colour bar painted from the current table.
    void expectBarInCurrentPalette() const {
        int wrong = 0;
        for (int y = 0; y < g.hbar; ++y) {
            const int idx = g.barIndex(5 * g.hbar + y + 1);
            wrong +=
                pixelAt({g.xbar + 5, g.ybar + y}) != (rgbOf(g.colorTable(idx == 0 ? 1 : idx)) & 0xFFFFFF);
        }
        EXPECT_EQ(wrong, 0);
    }

    Form3* w = nullptr;
};
