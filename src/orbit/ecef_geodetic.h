// ECEF to geodetic latitude, longitude and height on WGS-84.
#pragma once

// Converts x, y, z (metres) to latitude and longitude (degrees) and height
// (metres) by fixed-point iteration on the latitude. Returns the passes used
// (1 or more) on convergence, 0 when it gave up; the outputs are written in
// both cases. Points on the polar axis, in the equatorial plane or with a
// non-finite coordinate give 0.
int ecef_to_geodetic(double x, double y, double z, double* latitude, double* longitude,
                     double* height);
