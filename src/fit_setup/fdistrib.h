#pragma once
// The size-distribution dialog of function slot nupic: one of eight laws, or none, and the number of
// integration steps.

#include "platform/forms/controls.h"

class FDistrib : public forms::Form {
public:
    FDistrib();
};
