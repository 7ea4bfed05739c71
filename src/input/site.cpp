// SITE.TXT reader and the site's earth-centred position.
#include "input/site.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input/line_buffer.h"
#include "input/numbers.h"
#include "orbit/constants.h"
#include "shell/fatal_error.h"

SiteConfig site;

namespace {

// WGS-84 values of geodetic_to_ecef, three separate decimal constants.
constexpr double kSemiMajorAxis = 6378137.0;             // a, metres
constexpr double kEccentricitySquared = 0.00669437999;   // e^2
constexpr double kOneMinusEccentricitySquared = 0.99330562001;  // 1 - e^2, for Z
constexpr double kSecondsPerHour = 3600.0;

const char* const kMissingValueMessages[6] = {
    "\r\nExpecting User name\r\n",
    "\r\nExpecting User LON\r\n",
    "\r\nExpecting User LAT\r\n",
    "\r\nExpecting User ALT\r\n",
    "\r\nExpecting User Local to UTC constant\r\n",
    "\r\nExpecting User UTC to GPS constant\r\n",
};

// Reads the next line that is not exactly one line feed into line_buffer, or
// ends the program with the message of the value expected.
void read_value_line(TextFile* file, int value_index) {
  do {
    if (!read_text_line(file, line_buffer, kLineReadLimit)) {
      fatal_error(kMissingValueMessages[value_index]);
    }
  } while (std::strcmp(line_buffer, "\n") == 0);
}

// The name: text before the first ';' that follows the line's first character
// that is not a ';'; the whole line, line feed included, when there is none.
void take_name(const char* line) {
  size_t start = std::strspn(line, ";");
  const char* cut = (line[start] != '\0') ? std::strchr(line + start + 1, ';') : nullptr;
  size_t length = (cut != nullptr) ? static_cast<size_t>(cut - line) : std::strlen(line);
  if (length > static_cast<size_t>(kSiteNameLength)) length = kSiteNameLength;
  std::memcpy(site.name, line, length);
  site.name[length] = '\0';
}

}  // namespace

void read_site_stream(TextFile* file) {
  read_value_line(file, 0);
  take_name(line_buffer);
  read_value_line(file, 1);
  site.position.longitude = leading_double(line_buffer);
  read_value_line(file, 2);
  site.position.latitude = leading_double(line_buffer);
  read_value_line(file, 3);
  site.position.altitude = leading_double(line_buffer);
  read_value_line(file, 4);
  site.local_to_utc_hours = leading_double(line_buffer);
  site.local_to_utc_seconds = truncate_to_int32(site.local_to_utc_hours * kSecondsPerHour);
  read_value_line(file, 5);
  site.gps_utc_seconds = leading_int32(line_buffer);
  if (site.gps_utc_seconds == 0) {
    fatal_error("\r\nSuspect Faulty USER File, \"utc2gps\" Value was detected as 0\r\n");
  }
}

void read_site_file() {
  TextFile* file = open_text_file("SITE.TXT", "r");
  if (file == nullptr) {
    fatal_error("\r\n< SITE.TXT > File Not Found, Please see < _README_.TXT >\r\n");
  }
  read_site_stream(file);
  close_text_file(file);
}

// Geodetic (degrees, degrees, metres, WGS-84) to ECEF metres.
EcefPosition geodetic_to_ecef(const GeodeticPosition& position) {
  double lambda = degrees_to_radians(position.longitude);
  double phi = degrees_to_radians(position.latitude);
  double h = position.altitude;
  double N = kSemiMajorAxis / std::sqrt(1.0 - kEccentricitySquared * std::sin(phi) * std::sin(phi));
  EcefPosition ecef;
  ecef.x = (N + h) * std::cos(phi) * std::cos(lambda);
  ecef.y = (N + h) * std::cos(phi) * std::sin(lambda);
  ecef.z = (N * kOneMinusEccentricitySquared + h) * std::sin(phi);
  return ecef;
}
