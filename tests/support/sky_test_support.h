// Helpers for the sky plot and plan tests: a real almanac and a site, key 1's
// table read back from its screen, frames and UTF-8 lines taken apart, and
// the DOP figures a screen shows checked against key 1's rows.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "input/almanac.h"
#include "input/session.h"
#include "input/site.h"
#include "orbit/ecef_geodetic.h"
#include "orbit/dop.h"
#include "orbit/gps_time.h"
#include "support/scripted_platform.h"
#include "platform/text_file.h"
#include "screens/realtime_display.h"
#include "sky/sky_view.h"
#include "support/reader_support.h"
#include "support/screen_output.h"

namespace sky_test {

inline constexpr double kDegreeOfArc = std::numbers::pi / 180.0;

// A real almanac of 31 satellites, GPS week 2379 (August 2025).
inline const std::string kAlmanac = std::string(GPSALM_DATA_DIR) + "/yuma_w2379_toa147456.txt";

// Loads a YUMA file into the session's almanac table with the program's reader.
inline bool load_almanac(Session* session, const std::string& path, int16_t year) {
  AlmanacReading reading = load_almanac_from(path, year);
  session->almanac = reading.table;
  session->almanac_findings = reading.findings;
  return !failed(reading.failure);
}

// A site with those values, its ECEF position set as the main screen sets it.
inline SiteConfig test_site(double longitude, double latitude, double altitude, double hours,
                            int32_t gps_utc) {
  SiteConfig site{};
  std::snprintf(site.name, sizeof site.name, "test site");
  site.position = GeodeticPosition{longitude, latitude, altitude};
  site.local_to_utc_hours = hours;
  site.local_to_utc_seconds = static_cast<int32_t>(hours * 3600.0);
  site.gps_utc_seconds = gps_utc;
  site.ecef = geodetic_to_ecef(site.position);
  return site;
}

inline void set_site(Session* session, double longitude, double latitude, double altitude,
                     double hours, int32_t gps_utc) {
  session->site = test_site(longitude, latitude, altitude, hours, gps_utc);
}

using ::split_frames;
using ::split_lines;

// One row of key 1's table.
struct TableRow {
  int prn;
  double azimuth, elevation;  // degrees, as printed (0.01)
};

struct Key1Screen {
  std::string time_line;  // line 3
  std::string gps_line;   // line 4
  std::vector<TableRow> rows;
  int count = -1;  // the "N SV's" at the end
};

// Draws key 1's screen of `session` at `clock` and reads it back.
inline Key1Screen key1_at(const Session& session, int64_t clock) {
  scripted_take_output();
  Key1Screen screen;
  if (!draw_realtime_refresh(session, clock)) return screen;
  const std::vector<std::string> frames = split_frames(scripted_take_output());
  if (frames.size() != 1) return screen;
  const std::vector<std::string> lines = split_lines(frames[0]);
  if (lines.size() < 7) return screen;
  screen.time_line = lines[2];
  screen.gps_line = lines[3];
  for (size_t i = 7; i < lines.size(); ++i) {
    TableRow row{};
    if (std::sscanf(lines[i].c_str(), "%d %lf %lf", &row.prn, &row.azimuth, &row.elevation) == 3) {
      screen.rows.push_back(row);
    }
  }
  const std::string& last = lines.back();
  const size_t at = last.rfind("  ");
  if (at != std::string::npos) std::sscanf(last.c_str() + at, "%d SV's", &screen.count);
  return screen;
}

// A line of UTF-8 text as code points.
inline std::u32string decode_utf8(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int length = 1;
    char32_t value = c;
    if (c >= 0xF0) {
      length = 4;
      value = c & 0x07;
    } else if (c >= 0xE0) {
      length = 3;
      value = c & 0x0F;
    } else if (c >= 0xC0) {
      length = 2;
      value = c & 0x1F;
    }
    for (int k = 1; k < length && i + k < text.size(); ++k) {
      value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out += value;
    i += static_cast<size_t>(length);
  }
  return out;
}

inline bool all_ascii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The value after `name` on some line of `lines`, e.g. "PDOP" in "PDOP 1.85";
// empty when no line holds the name.
inline std::string value_after(const std::vector<std::string>& lines, const std::string& name) {
  for (const std::string& line : lines) {
    const size_t at = line.find(name);
    if (at == std::string::npos) continue;
    size_t start = at + name.size();
    while (start < line.size() && line[start] == ' ') ++start;
    size_t end = start;
    while (end < line.size() && line[end] != ' ') ++end;
    return line.substr(start, end - start);
  }
  return "";
}

// DOP of key 1's rows above the mask, from their printed angles: an
// independent reckoning of the lines of sight, not the program's own.
inline DopFigures dop_of_rows(const std::vector<TableRow>& rows, int mask) {
  std::vector<EnuVector> lines;
  for (const TableRow& row : rows) {
    if (row.elevation <= mask) continue;
    const double az = row.azimuth * kDegreeOfArc;
    const double el = row.elevation * kDegreeOfArc;
    lines.push_back(
        EnuVector{std::cos(el) * std::sin(az), std::cos(el) * std::cos(az), std::sin(el)});
  }
  return dilution_of_precision(lines.data(), static_cast<int>(lines.size()));
}

// The PDOP, HDOP, VDOP and GDOP that `lines` show against the DOP of key 1's
// `rows` above `mask`: "--" where there is no figure.
inline void expect_dop_figures(const std::vector<std::string>& lines,
                               const std::vector<TableRow>& rows, int mask) {
  const DopFigures want = dop_of_rows(rows, mask);
  const struct {
    const char* name;
    double value;
  } figures[] = {
      {"PDOP", want.pdop}, {"HDOP", want.hdop}, {"VDOP", want.vdop}, {"GDOP", want.gdop}};
  for (const auto& f : figures) {
    const std::string shown = value_after(lines, f.name);
    if (!want.valid) {
      EXPECT_EQ(shown, "--") << f.name;
      continue;
    }
    // Printed to 0.01; key 1's angles, printed to 0.01 degree, move the
    // figures by far less than 0.001.
    EXPECT_NEAR(std::atof(shown.c_str()), f.value, 0.006) << f.name << " " << shown;
  }
}

}  // namespace sky_test
