#pragma once
// The fit form's start-up initialisation.

#include <cstdint>

// Prepares the fit form once at start-up; 0 when it ran to its end. The fit form itself comes with the
// fit set-up; until then there is nothing to prepare.
int16_t FitFormInit();
