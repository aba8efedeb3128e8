// datv/MKQradBC.txt gives a radius and a cell size each within what it can mean, or nothing with the fault
// said: a negative radius or a cell size of 0 made the reading and the calibration take it without a word.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "formats/instrument_defaults.h"

TEST(InstrumentDefaults, EachValueWithinWhatItCanMean) {
    const struct {
        const char* line;
        std::optional<float> radius, cell;
        const char* fault; // "" none
    } cases[] = {
        {"4 5", 4, 5, ""},
        {"0 5", 0, 5, ""},           // a radius of 0: the preparation's own default
        {" 5", 5, std::nullopt, ""}, // a radius: the blank before it is no part of the line's first item
        {"6", 6, std::nullopt, ""},
        {"4,5 5", std::nullopt, 5, "its beam-catcher radius \"4,5\" is not a number"},
        {"-4 5", std::nullopt, 5, "its beam-catcher radius \"-4\" must not be below 0"},
        {"4 0", 4, std::nullopt, "its cell size \"0\" must be above 0"},
        {"4 -5", 4, std::nullopt, "its cell size \"-5\" must be above 0"},
        {"4 1e-40", 4, std::nullopt, "its cell size \"1e-40\" is too small for a single float"},
        {"x 5", std::nullopt, 5, "its beam-catcher radius \"x\" is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const InstrumentDefaults d = parseInstrumentDefaults(c.line);
        EXPECT_EQ(d.radBC, c.radius);
        EXPECT_EQ(d.cellSize, c.cell);
        EXPECT_EQ(d.fault.rfind(c.fault, 0), 0u) << d.fault;
        if (std::string(c.fault).empty()) {
            EXPECT_EQ(d.fault, "");
        }
    }
}
