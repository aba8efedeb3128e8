#pragma once
// datv/MKQradBC.txt, the instrument defaults the input forms write: one line holding the beam-catcher
// radius in cells, a blank and the detector cell size. The read entry and the calibration preparation
// both take their defaults from it through this one reader.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct InstrumentDefaults {
    std::optional<float> radBC, cellSize;
    // What made the file or one of its values unusable ("holds \"x\", not a number"); empty when the
    // file gave what it holds. A missing file is no fault: it gives nothing.
    std::string fault;
};

// What the first line gives: its items as contextLineItems (app/context_files.h) cuts them, field 1 the
// radius and field 2 the cell size (" 5" is a radius of 5 and no cell size). An empty or missing field gives
// nothing; so does a field that is not a number a single float holds (with the fault set).
InstrumentDefaults parseInstrumentDefaults(std::string_view line);

// Reads the file at `path` (a pipe, a device or a folder under its name counts as missing). Nothing is
// given, and the debug log says why, when it is missing, empty or damaged.
InstrumentDefaults readInstrumentDefaults(const std::string& path);

// The beam-catcher radius when neither the data nor the defaults file gives one (a radius of 0 there stands
// for it): 9 cells per 128 columns of the detector.
float defaultBeamCatcherRadius(int32_t nx);
