// SITE.TXT: the observer's name, position, clock offset and GPS-UTC seconds.
#pragma once
#include <cstdint>

#include "input/failure.h"
#include "orbit/types.h"
#include "platform/text_file.h"

inline constexpr int kSiteNameLength = 60;

struct SiteConfig {
  char name[kSiteNameLength + 1];
  GeodeticPosition position;
  double local_to_utc_hours;     // hours to add to UTC to get the PC clock's time
  int32_t local_to_utc_seconds;  // the same, whole seconds, truncated toward zero
  int32_t gps_utc_seconds;       // GPS minus UTC, never 0
  EcefPosition ecef;             // set by the shell (the main screen, on every pass)
};

// Filled by the reader; `ecef` is the shell's to set.
extern SiteConfig site;

// Reads SITE.TXT from the current directory into `site`. Fails (fatal_error)
// when the file cannot be opened, ends before one of its six values, or gives
// 0 as GPS minus UTC.
Failure read_site_file();
// The same, from an open file (closed by the caller).
Failure read_site_stream(TextFile* file);
// Sets the site's ECEF position, for callers that place the observer
// themselves (the tests put it on the polar axis, for one).
void set_site_ecef(const EcefPosition& ecef);

// WGS-84 geodetic position (degrees, degrees, metres) to ECEF metres.
EcefPosition geodetic_to_ecef(const GeodeticPosition& position);
