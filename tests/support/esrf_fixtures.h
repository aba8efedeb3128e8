#pragma once
// ESRF (EDF) images for the tests and benchmarks, laid out as the detectors write them: "{", lines
// "key = value ;", blanks up to the end of the header block, "}" and a line feed, then the values in the
// data type and byte order the header names.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct EsrfLayout {
    // Header lines in order; a key "" writes its value alone as the line.
    std::vector<std::pair<std::string, std::string>> keys = {
        {"HeaderID", "EH:000001:000000:000000"},
        {"Image", "1"},
        {"ByteOrder", "LowByteFirst"},
        {"DataType", "FloatValue"},
        {"Dim_1", "4"},
        {"Dim_2", "3"},
        {"Size", "48"},
        {"PSize_1", "0.0001"},
        {"PSize_2", "0.0001"},
        {"SampleDistance", "2.5"},
        {"WaveLength", "1e-10"},
        {"Title", "water, 20 C"},
    };
    std::vector<double> values; // element order, Dim_1 fastest
    size_t block = 512;         // the header fills a multiple of it; 0: no padding

    void set(const std::string& key, const std::string& value); // replaces, or appends a new key
    void erase(const std::string& key);
    std::string get(const std::string& key) const; // "" when missing
};

// The image of width Dim_2 and height Dim_1 holding `values`, set in the header too.
EsrfLayout esrfImage(int dim1, int dim2, std::vector<double> values,
                     const std::string& dataType = "FloatValue", bool bigEndian = false);

std::string esrfHeaderBytes(const EsrfLayout& layout);
// Header and binary block; values encoded as DataType and ByteOrder say (floats for other types).
std::string esrfBytes(const EsrfLayout& layout);
