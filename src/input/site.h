// SITE.TXT: the observer's name, position, clock offset and GPS-UTC seconds.
#pragma once
#include <cstdint>

#include "orbit/types.h"
#include "platform/text_file.h"

inline constexpr int kSiteNameLength = 60;

struct SiteConfig {
  char name[kSiteNameLength + 1];
  GeodeticPosition position;
  double local_to_utc_hours;     // hours to add to UTC to get the PC clock's time
  int32_t local_to_utc_seconds;  // the same, whole seconds, truncated toward zero
  int32_t gps_utc_seconds;       // GPS minus UTC, never 0
  EcefPosition ecef;             // set by the main screen on every pass
};

extern SiteConfig site;

// Reads SITE.TXT from the current directory into `site`; on any failure it
// ends the program through fatal_error.
void read_site_file();
// The same, from an open file (closed by the caller).
void read_site_stream(TextFile* file);

// WGS-84 geodetic position (degrees, degrees, metres) to ECEF metres.
EcefPosition geodetic_to_ecef(const GeodeticPosition& position);
