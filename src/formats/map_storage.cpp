#include "formats/map_storage.h"

#include <utility>

namespace {
// The readers run on the program's thread, one at a time.
Array1<float>& kept() {
    static Array1<float> storage;
    return storage;
}
} // namespace

Array1<float> mapStorage(long n) {
    Array1<float> map;
    map.swap(kept());
    map.redimForOverwrite(1, n);
    return map;
}

void replaceMap(Array1<float>& target, Array1<float>&& map) {
    target.swap(map);
    kept().swap(map);
}
