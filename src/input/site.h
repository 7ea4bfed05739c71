// SITE.TXT: the observer's name, position, clock offset and GPS-UTC seconds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/failure.h"
#include "input/input_files.h"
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

// The six values in file order: name, LON, LAT, ALT, UTC to Local Time, GPS-UTC.
inline constexpr int kSiteValueCount = 6;
// The value's name as the main screen labels it ("LON", "UTC to Local Time").
const char* site_value_label(int value);

// What the reader noticed while it took a value exactly as the file gives
// it. The value stands as read; the shell warns about it.
enum class SiteFindingKind {
  no_number,           // a number line without a number: 0 used
  out_of_range,        // beyond its natural range: LON +-360 and LAT +-90 degrees, ALT
                       // -12 km..100,000 km, hours +-24, GPS-UTC +-100 s (ends included)
  comma_after_number,  // a number followed directly by ',' and a digit: read up to the comma
  long_line,           // a line over 189 characters: its rest was read as this value, so this
                       // value and the ones after it came from the lines before theirs
};

struct SiteFinding {
  SiteFindingKind kind;
  int value;  // which of the six (0 name ... 5 GPS-UTC)
  int line;   // the file's line the value was read from, from 1
  // The file's bytes as found: the whole line without its line feed for
  // no_number; the number as written for out_of_range; the number with its
  // comma and the digits after it for comma_after_number; empty for long_line.
  std::string text;
  double used;  // the value taken
};

// What the reader gives back.
struct SiteReading {
  SiteConfig site{};  // its `ecef` left for the shell to set
  // What it noticed, in file order; empty when it noticed nothing (or failed).
  std::vector<SiteFinding> findings;
  Failure failure;
  // A compressed file whose data ended at damage (input_damage), found by
  // reading such a file to its end: the values before it stand. Said in the
  // failure too when there is one.
  Failure damage;
};

// Reads the site file `name` (SITE.TXT unless given) from the current
// directory. Fails (fatal_error) when the file cannot be opened, ends before
// one of its six values, or gives 0 as GPS minus UTC; the messages name the
// file as given.
SiteReading read_site_file(const std::string& name = kSiteFileName);
// The same, from an open file (closed by the caller).
SiteReading read_site_stream(TextFile* file, const std::string& name = kSiteFileName);
