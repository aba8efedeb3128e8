#pragma once
// The link dialog: parameter j1 of the fit form follows a lower-numbered parameter, value = a x value(j) + b.

#include "platform/forms/controls.h"

class FlinkedForm : public forms::Form {
public:
    FlinkedForm();
};
