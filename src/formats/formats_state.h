#pragma once
// Variables of the detector formats: the per-file context table of the 20 slots, the detector size and
// the marks the readers leave.

#include <array>
#include <cstdint>
#include <string>

#include "state/arrays.h"

struct FormatsState {
    bool operator==(const FormatsState&) const = default;
    // Per-file context table, slots 1..20 (1 reference, 2 calibration, 3 background, 4 cadmium,
    // Nbc + k data file k); each value has its text twin.
    int16_t Nbc = 0;
    Array1<std::string> C_fn{1, 20}, C_Monit{1, 20}, C_Trans{1, 20}, C_Wav{1, 20}, C_Dist{1, 20},
        C_Thick{1, 20};
    Array1<float> Monit{1, 20}, Trans{1, 20}, Wav{1, 20}, Dist{1, 20}, Thick{1, 20};
    // Beam-centre X of slot s at s, Y at s + 20, beam-catcher radius at s + 40.
    Array1<float> Centre{1, 60};
    Array1<std::string> C_Centre{1, 60};
    float Ecell = 0; // detector cell size, one for all files
    // The values a read may leave in a slot beside its data, each with its text twin, in this order: monitor,
    // transmission, wavelength, distance, thickness, centre X, centre Y, beam-catcher radius.
    static constexpr int kReadValues = 8;
    // What each of them was before the slot's last read, apart from what the files read into it before gave
    // (typed, restored, or as the program started); the text that read left; and whether the value was
    // given since (typed, replayed, taken from the context files). A value not given since that still holds
    // the text its read left is that read's: the next read starts from the value as it stood, so that a
    // file's row does not depend on the files read into the slot before it.
    struct SlotRead {
        bool operator==(const SlotRead&) const = default;
        bool read = false;
        std::array<float, kReadValues> stood{};
        std::array<std::string, kReadValues> stoodText, leftText;
        std::array<bool, kReadValues> given{};
    };
    Array1<SlotRead> slotRead{1, 20};
    // The same for the one cell size of all files: a format that gives none (Julich_USANS) leaves it as
    // it stood apart from the files read before, not as the file read before of another format set it.
    struct CellRead {
        bool operator==(const CellRead&) const = default;
        bool read = false, given = false;
        float stood = 0, left = 0;
    };
    CellRead cellRead;

    // Detector size of the data just read, and the shared buffers the readers fill: buffer(n) is the
    // value of cell (x, y) at n = (x - 1) * ny + y.
    int32_t nx = 0, ny = 0;
    int32_t inxny = 0;
    int16_t idimf = 0; // 2 detector image, 1 curve
    Array1<float> buffer, bufferu2, bufferx, bufferu;
    // A curve read (idimf 1): the file's own points are buffer(curveFirstPoint) and the curvePoints after
    // it; the points in front of them (padded down to Q = 0) and after them (the widening to the first
    // curve's length) are the reader's, with neither intensity nor error.
    int32_t curveFirstPoint = 0, curvePoints = 0;
    Array1<float> countTime{1, 20};
    // Header texts: field k (1..10) of slot s at (k - 1) * 25 + s.
    Array1<std::string> C_Cartit{1, 250};

    // Data source: the id chosen in the input form's list.
    int16_t idsource = 0;

    std::string calibrmark; // "RRRRRRRRRR" raw counts, "CCCCCCCCCC" corrected data
    std::string calibrdat;
    std::string ConvBer;

    // The last raw laboratory (ORN) file read, for the writers of corrected files.
    struct OrnHeaderFields {
        bool operator==(const OrnHeaderFields&) const = default;
        std::string head1, title, sampleName, countText, monitorText, date, hour, head8, head9, head10,
            head11, x0, y0, ieee1, ieee2, ieee3, ieee4, totalSum, comment;
    } ORNHeader;
    std::string ORNtrailer;
    float sumCounts = 0;
    std::string dataExt;
    // The two header records of the raw file behind the data being stored, and the open output file.
    std::string ORNrec1, ORNrec2;
    int16_t nfileStore = 0;
    std::string sSampleFiles;
    int16_t FormatMsgShown = 0;

    // The store dialog: the mode chosen (1 corrected ORN file, 2 Berlin file, 3 corrected ORN files in
    // the Berlin form, 4 all loaded ORN files converted), the suffix typed, the path of the Berlin file,
    // and the path of the corrected ORN file relative to the program directory (entry 1; the batch
    // correction sets it to its own output).
    int16_t imodeStore = 0;
    std::string storeSuffix;
    std::string fileNameBer;
    Array1<std::string> storeName{1, 1};
};
