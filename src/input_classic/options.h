#pragma once
// The correction options of the classic input form: binning, monitor normalisation and smoothing
// cycles, and the small settings files they rewrite.

#include <cstdint>
#include <string>

struct OptionStep {
    bool changed; // false: a value outside the cycle stays, with its caption
    float value;
    const char* caption;
};

// 1 -> 2 -> 4 -> 1, compared exactly.
OptionStep nextBinning(float binning);
// 1 (norm to the first monitor) -> 0 (off) -> 2 (divide by the monitor) -> 1.
OptionStep nextNormMonit(int16_t inormMonit);
// The caption of a normalisation state; nothing for a value outside the cycle.
const char* normMonitCaption(int16_t inormMonit);

// datv/Csmooth.txt: ismooth and tsmooth, each alone on its line in print form.
void writeCsmooth();
// One line, rewritten whole: datv/CalMeth.txt, datv/CWavDist.txt.
void writeSettingLine(const std::string& relativePath, const std::string& line);
