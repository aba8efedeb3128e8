/*
 * Builds the bytes of an ESRF image in memory from an ordered list of header lines and a list of
 * values. esrfImage fills a layout, which a test may then alter through set and erase before
 * esrfBytes turns it into header and binary block. The header text decides the encoding, so
 * changing DataType or ByteOrder there changes the bytes of the values too.
 */
#include "support/esrf_fixtures.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Converts v to T before copying its bytes. For an integer T the fraction is dropped, and v must
// then fit T, as C++ leaves the result undefined otherwise.
template <class T> void append(std::string& out, double v, bool bigEndian) {
    const T t = static_cast<T>(v);
    char b[sizeof(T)];
    std::memcpy(b, &t, sizeof(T));
    // Reverses the bytes only when the wanted order differs from the host's: 258 as uint16_t lies
    // as 02 01 on a little-endian host and goes out as 01 02 for big-endian.
    if (bigEndian == (std::endian::native == std::endian::little)) std::reverse(b, b + sizeof(T));
    out.append(b, sizeof(T));
}

} // namespace

// Changes the first line with this key and keeps its place; later lines with the same key stay as
// they are, whereas erase removes them all.
void EsrfLayout::set(const std::string& key, const std::string& value) {
    for (auto& [k, v] : keys)
        if (k == key) {
            v = value;
            return;
        }
    keys.emplace_back(key, value);
}

void EsrfLayout::erase(const std::string& key) {
    std::erase_if(keys, [&](const auto& kv) { return kv.first == key; });
}

std::string EsrfLayout::get(const std::string& key) const {
    for (const auto& [k, v] : keys)
        if (k == key) return v;
    return {};
}

EsrfLayout esrfImage(int dim1, int dim2, std::vector<double> values, const std::string& dataType,
                     bool bigEndian) {
    EsrfLayout layout;
    layout.set("Dim_1", std::to_string(dim1));
    layout.set("Dim_2", std::to_string(dim2));
    layout.set("DataType", dataType);
    layout.set("ByteOrder", bigEndian ? "HighByteFirst" : "LowByteFirst");
    layout.values = std::move(values);
    return layout;
}

std::string esrfHeaderBytes(const EsrfLayout& layout) {
    std::string h = "{\n";
    for (const auto& [key, value] : layout.keys)
        h += key.empty() ? value + "\n" : key + " = " + value + " ;\n";
    // The 2 counts the closing "}" and line feed. With block 512 and 300 characters so far, 210
    // blanks bring the header to 512; the outer remainder makes an exact fit add 0 instead of a
    // whole block.
    if (layout.block > 0) h.append((layout.block - (h.size() + 2) % layout.block) % layout.block, ' ');
    return h + "}\n";
}

std::string esrfBytes(const EsrfLayout& layout) {
    std::string out = esrfHeaderBytes(layout);
    const std::string type = layout.get("DataType");
    // A missing ByteOrder, or another text, gives little-endian values, as get then does not
    // return "HighByteFirst".
    const bool big = layout.get("ByteOrder") == "HighByteFirst";
    out.reserve(out.size() + layout.values.size() * 8);
    for (double v : layout.values) {
        if (type == "DoubleValue")
            append<double>(out, v, big);
        else if (type == "UnsignedShort")
            append<uint16_t>(out, v, big);
        else if (type == "SignedShort")
            append<int16_t>(out, v, big);
        else if (type == "UnsignedLong" || type == "UnsignedInteger")
            append<uint32_t>(out, v, big);
        else if (type == "SignedLong" || type == "SignedInteger")
            append<int32_t>(out, v, big);
        else if (type == "UnsignedByte")
            append<uint8_t>(out, v, big);
        else if (type == "SignedByte")
            append<int8_t>(out, v, big);
        else
            append<float>(out, v, big);
    }
    return out;
}
