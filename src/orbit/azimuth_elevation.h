// Azimuth and elevation of a satellite seen from a site, both ECEF.
#pragma once
#include "orbit/types.h"

// Local east, north, up offset of the satellite from the site, metres.
struct EnuVector {
  double east;
  double north;
  double up;
};

// Offset left by the latest successful azimuth_elevation; zero at program start.
extern EnuVector relative_enu;

// Azimuth (clockwise from north, [0, 2 pi)) and elevation, radians, of the
// satellite at `satellite` as seen from `site`, in the frame of the site's
// geocentric direction. Returns 1 on success and 0 when the site lies on the
// polar axis; then neither output nor relative_enu is written.
int azimuth_elevation(const EcefPosition& satellite, const EcefPosition& site, double* azimuth,
                      double* elevation);
