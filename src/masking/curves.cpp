#include "masking/curves.h"

// Lands with the curve computation.
int16_t pgrg() {
    return 0;
}
int16_t PGRGCALC1() {
    return 0;
}
int16_t PGRGCALC2() {
    return 0;
}
