#pragma once
// ESRF detector images (EDF): a text header of "key = value ;" lines between braces, padded with blanks
// to a block size, then the binary block of the pixel values, Dim_1 running fastest.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The header keys the reader uses; a key that is missing stays empty.
struct EsrfHeader {
    int32_t dim1 = 0, dim2 = 0; // rows and columns; 0 when not given as a whole number
    std::string dataType, byteOrder;
    std::optional<std::string> pixelSize1, sampleDistance, waveLength; // metres, as written
};

// The keys of the header text (the bytes between the braces): items end at a comma or a line end; an
// item whose first word is a key gives the key its third word (a ";" stuck to it dropped). Keys are
// compared case-sensitively; "PSize_1" may carry one more character in front.
EsrfHeader parseEsrfHeader(std::string_view header);

enum class EsrfElement { UInt8, Int8, UInt16, Int16, UInt32, Int32, UInt64, Int64, Float32, Float64 };
// The element of a DataType name; nothing for a name this reader does not know.
std::optional<EsrfElement> esrfElement(std::string_view dataType);
size_t esrfElementSize(EsrfElement e);

// Decodes n elements from `bytes` (in the byte order given) into single floats; a value beyond +-1e9,
// or one that is not a number, becomes 0.
void decodeEsrfValues(const unsigned char* bytes, size_t n, EsrfElement e, bool bigEndian, float* out);

// Reads an ESRF image into the shared buffer and slot jfich: the distance in mm and the wavelength in Å
// of the slot, the cell size from the pixel size. Returns 1 when read, 10 when the file is not a
// complete ESRF image, 11 when it is missing.
int32_t FVreadESRF(const std::string& path, int16_t jfich);
