#pragma once
// Berlin keyword files: a header of key=value lines under "%" section lines, then the data after the
// line "%Counts": a square map 8 numbers a line (row by row, x fastest) with an optional error section,
// or a curve of x, intensity and error a line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The fields of a data line. `separator` ',' or ' '; with ' ' runs of blanks count as one. With
// `splitSigns` a '-' that follows neither 'e'/'E' (an exponent) nor a blank or the separator also
// starts a field: numbers written back to back ("5.000e-01-3.000e+00") come apart. Empty fields after
// the last number are dropped.
std::vector<std::string_view> berlinFields(std::string_view line, char separator, bool splitSigns);

// Counting time in seconds from the start and end dates ("yyyy-mm-dd" or "yyyy/mm/dd") and times
// ("hh:mm:ss"): the days are compared only by their third field, a different day adding 24 hours.
// Nothing when the count of seconds is beyond a 32-bit integer.
std::optional<int32_t> berCountTime(const std::string& fromDate, const std::string& fromTime,
                                    const std::string& toDate, const std::string& toTime);
// The same with FromDate, FromTime, ToDate, ToTime; 0 when they give no count.
int32_t BerCountTime();

// Reads a "QN-KWE_Berlin" file (name beginning with "D") into the shared buffer and slot jfich: a map,
// or a curve padded with zero points down to Q = 0. Returns 0 when read, 10 when the file is not a
// Berlin file or not a complete one (or jfich is not a slot), 11 when it cannot be read.
int32_t FVreadBer(const std::string& path, int16_t jfich);

// Reads a "Berlin_1" curve (comma-separated x, intensity, error) into slot jfich; its counting time
// comes from the start and end times. Returns 1 when read, 10 and 11 as FVreadBer.
int32_t FVreadBer_1D(const std::string& path, int16_t jfich);
