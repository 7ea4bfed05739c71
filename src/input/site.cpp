// SITE.TXT reader and the site's earth-centred position.
#include "input/site.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "input/line_buffer.h"
#include "input/numbers.h"
#include "input/screen_text.h"
#include "orbit/constants.h"

SiteConfig site;

namespace {

constexpr const char* kSiteFileName = "SITE.TXT";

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

// The name: text before the first ';' that follows the line's first character
// that is not a ';'; the whole line, line feed included, when there is none.
// Cut to 60 bytes, or a little less where the 60th byte falls inside a UTF-8
// character, so the name never ends in half of one.
void take_name(const char* line) {
  size_t start = std::strspn(line, ";");
  const char* cut = (line[start] != '\0') ? std::strchr(line + start + 1, ';') : nullptr;
  size_t length = (cut != nullptr) ? static_cast<size_t>(cut - line) : std::strlen(line);
  length = utf8_cut(std::string_view(line, length), static_cast<size_t>(kSiteNameLength));
  std::memcpy(site.name, line, length);
  site.name[length] = '\0';
}

Failure fatal(const char* message) {
  return make_failure(FailureKind::fatal_error, kSiteFileName, message);
}

// Reads the next line that is not exactly one line feed into line_buffer;
// false at the end of the file.
bool read_value_line(TextFile* file) {
  do {
    if (!read_text_line(file, line_buffer, kLineReadLimit)) return false;
  } while (std::strcmp(line_buffer, "\n") == 0);
  return true;
}

// Takes value `index` (0 to 5) from line_buffer into `site`.
void take_value(int index) {
  switch (index) {
    case 0: take_name(line_buffer); break;
    case 1: site.position.longitude = leading_double(line_buffer); break;
    case 2: site.position.latitude = leading_double(line_buffer); break;
    case 3: site.position.altitude = leading_double(line_buffer); break;
    case 4:
      site.local_to_utc_hours = leading_double(line_buffer);
      site.local_to_utc_seconds = truncate_to_int32(site.local_to_utc_hours * kSecondsPerHour);
      break;
    default: site.gps_utc_seconds = leading_int32(line_buffer); break;
  }
}

}  // namespace

Failure read_site_stream(TextFile* file) {
  for (int index = 0; index < 6; ++index) {
    if (!read_value_line(file)) return fatal(kMissingValueMessages[index]);
    take_value(index);
  }
  if (site.gps_utc_seconds == 0) {
    return fatal("\r\nSuspect Faulty USER File, \"utc2gps\" Value was detected as 0\r\n");
  }
  return {};
}

Failure read_site_file() {
  TextFile* file = open_text_file(kSiteFileName, "r");
  if (file == nullptr) {
    return fatal("\r\n< SITE.TXT > File Not Found, Please see < _README_.TXT >\r\n");
  }
  Failure failure = read_site_stream(file);
  close_text_file(file);
  return failure;
}

void set_site_ecef(const EcefPosition& ecef) { site.ecef = ecef; }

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
