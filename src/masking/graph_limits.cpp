#include "masking/graph_limits.h"

// Lands with the graph limits.
int16_t PGRGLIMT() {
    return 0;
}
