#include "masking/pixel_collector.h"

// Lands with the collector.
int16_t MKQRGT() {
    return 0;
}
