#include "fit_setup/fdistrib.h"

FDistrib::FDistrib() : forms::Form("FDistrib") {}
