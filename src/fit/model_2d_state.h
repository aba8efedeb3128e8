#pragma once
// Variables of the two-dimensional models.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct Model2DState {
    bool operator==(const Model2DState&) const = default;
    // Distance and wavelength ratios of the first data file to the file being evaluated.
    double ratioWavel = 0, ratioDist = 0, ratioWD = 0;
    double tilt = 0; // global tilt of the last evaluation, degrees
    double pfe = 0;  // value of the last function point, before its intensity and weight
    // Placement of the angular-resolution kernel: the index the ray sits at and the angle between
    // neighbouring points (radians), along the vertical and the horizontal index.
    Array1<double> widccentre{1, 2}, widcstep{1, 2};
    Array1<int16_t> nspheres{1, 1}; // spheres of the last spheres_string
};
