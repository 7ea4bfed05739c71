// SITE.TXT reader and the site's earth-centred position.
#include "input/site.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "common/numbers.h"
#include "common/screen_text.h"
#include "orbit/constants.h"

namespace {

const char* const kValueLabels[kSiteValueCount] = {
    "name", "LON", "LAT", "ALT", "UTC to Local Time", "GPS-UTC",
};

// Natural ranges of values 1 to 5, both ends included: beyond them the file
// almost surely means something else (a swapped line, a unit slip).
struct ValueRange {
  double low;
  double high;
};
const ValueRange kValueRanges[kSiteValueCount] = {
    {0.0, 0.0},               // the name: no range
    {-360.0, 360.0},          // longitude, degrees
    {-90.0, 90.0},            // latitude, degrees
    {-12000.0, 100000000.0},  // altitude, metres: the deepest trench to 100,000 km
    {-24.0, 24.0},            // hours between UTC and the PC clock
    {-100.0, 100.0},          // GPS minus UTC, seconds (18 since 2017)
};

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
void take_name(const char* line, SiteConfig* site) {
  size_t start = std::strspn(line, ";");
  const char* cut = (line[start] != '\0') ? std::strchr(line + start + 1, ';') : nullptr;
  size_t length = (cut != nullptr) ? static_cast<size_t>(cut - line) : std::strlen(line);
  length = utf8_cut(std::string_view(line, length), static_cast<size_t>(kSiteNameLength));
  std::memcpy(site->name, line, length);
  site->name[length] = '\0';
}

Failure fatal(const std::string& name, std::string message) {
  return make_failure(FailureKind::fatal_error, name.c_str(), std::move(message));
}

// The rest of a compressed file, read for its damage alone: its data is
// checked to the end, where a plain file's lines after the sixth value are
// never read.
void read_to_damage(TextFile* file) {
  if (text_file_compression(file) == nullptr) return;
  TextPiece piece{};
  while (read_line_piece(file, &piece)) {
  }
}

// Where the reader is in the file: lines come in pieces of at most 189
// characters, and a piece that fills the limit without a line feed is
// followed by the rest of its line.
struct PieceTracker {
  char buffer[kLineBufferSize] = {};  // the piece read last
  int line = 0;                       // the file's line of the piece read last, from 1
  bool line_open = false;             // the piece read last did not end its line
  bool continuation = false;          // the piece read last is the rest of a longer line
  int reported_line = 0;              // the last long line already reported
};

// Reads the next line piece that is not exactly one line feed into the
// tracker's buffer; false at the end of the file.
bool read_value_line(TextFile* file, PieceTracker* pieces) {
  do {
    if (!read_line(file, pieces->buffer)) return false;
    pieces->continuation = pieces->line_open;
    if (!pieces->line_open) ++pieces->line;
    const size_t length = std::strlen(pieces->buffer);
    pieces->line_open = length == kLinePieceLength && pieces->buffer[length - 1] != '\n';
  } while (std::strcmp(pieces->buffer, "\n") == 0);
  return true;
}

void add_finding(SiteReading* reading, SiteFindingKind kind, int index, int line, std::string text,
                 double used) {
  reading->findings.push_back(SiteFinding{kind, index, line, std::move(text), used});
}

// The findings of number value `index`, taken as `used` from `line`.
void check_number(SiteReading* reading, int index, const char* line, int line_number, double used) {
  // Where the number's text ends, scanned as the value was read.
  const char* limit = line + std::strlen(line);
  const char* end = nullptr;
  bool found = false;
  if (index == kSiteValueCount - 1) {
    long ignored = 0;
    found = scan_leading_long(line, limit, &ignored, &end);
  } else {
    double ignored = 0.0;
    found = scan_leading_double(line, limit, &ignored, &end);
  }
  const char* start = line;
  while (std::isspace(static_cast<unsigned char>(*start)) != 0) ++start;
  if (!found) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    add_finding(reading, SiteFindingKind::no_number, index, line_number, std::move(text), used);
    return;
  }
  if (end[0] == ',' && end[1] >= '0' && end[1] <= '9') {
    const char* digits_end = end + 1;
    while (*digits_end >= '0' && *digits_end <= '9') ++digits_end;
    add_finding(reading, SiteFindingKind::comma_after_number, index, line_number,
                std::string(start, digits_end), used);
  }
  const ValueRange range = kValueRanges[index];
  if (!(used >= range.low && used <= range.high)) {
    add_finding(reading, SiteFindingKind::out_of_range, index, line_number, std::string(start, end),
                used);
  }
}

// Takes value `index` (0 to 5) from the piece read last into the reading's
// site, and notes what it finds: the value itself is taken as the file gives
// it either way.
void take_value(SiteReading* reading, int index, PieceTracker* pieces) {
  SiteConfig& site = reading->site;
  const char* line = pieces->buffer;
  double used = 0.0;
  switch (index) {
    case 0: take_name(line, &site); break;
    case 1: used = site.position.longitude = leading_double(line); break;
    case 2: used = site.position.latitude = leading_double(line); break;
    case 3: used = site.position.altitude = leading_double(line); break;
    case 4:
      used = site.local_to_utc_hours = leading_double(line);
      site.local_to_utc_seconds = truncate_to_int32(site.local_to_utc_hours * kSecondsPerHourReal);
      break;
    default:
      site.gps_utc_seconds = leading_int32(line);
      used = site.gps_utc_seconds;
      break;
  }
  if (pieces->continuation) {
    // The rest of a long line: what it holds is no value the file meant
    // here, so one finding for the line says all of it.
    if (pieces->reported_line != pieces->line) {
      pieces->reported_line = pieces->line;
      add_finding(reading, SiteFindingKind::long_line, index, pieces->line, std::string(), used);
    }
    return;
  }
  if (index > 0) check_number(reading, index, line, pieces->line, used);
}

}  // namespace

const char* site_value_label(int value) {
  return (value >= 0 && value < kSiteValueCount) ? kValueLabels[value] : "";
}

namespace {

SiteReading read_site_values(TextFile* file, const std::string& name) {
  SiteReading reading;
  PieceTracker pieces;
  for (int index = 0; index < kSiteValueCount; ++index) {
    if (!read_value_line(file, &pieces)) {
      reading.findings.clear();
      reading.failure = fatal(name, kMissingValueMessages[index]);
      return reading;
    }
    take_value(&reading, index, &pieces);
  }
  if (reading.site.gps_utc_seconds == 0) {
    reading.findings.clear();
    reading.failure =
        fatal(name, "\r\nSuspect Faulty USER File, \"utc2gps\" Value was detected as 0\r\n");
  }
  return reading;
}

}  // namespace

SiteReading read_site_stream(TextFile* file, const std::string& name) {
  SiteReading reading = read_site_values(file, name);
  read_to_damage(file);
  reading.damage = input_damage(file, name);
  add_damage_to_failure(reading.damage, &reading.failure);
  return reading;
}

SiteReading read_site_file(const std::string& name) {
  TextFile* file = open_text_file(name.c_str(), "r");
  if (file == nullptr) {
    SiteReading reading;
    reading.failure = fatal(name, file_not_found_message(name));
    return reading;
  }
  SiteReading reading = read_site_stream(file, name);
  close_text_file(file);
  return reading;
}
