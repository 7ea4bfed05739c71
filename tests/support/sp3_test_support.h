// Helpers for the SP3 report tests: a fresh working folder per test, an
// almanac entry, and precise-orbit files generated from the almanac model.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/almanac_prn01_w2379.h"
#include "input/almanac.h"
#include "input/session.h"
#include "orbit/gps_time.h"
#include "orbit/satellite_position.h"
#include "support/scripted_platform.h"
#include "platform/text_file.h"
#include "support/work_folder.h"

namespace sp3_test {

// Each test runs in its own temporary folder (WorkFolderTest), with an empty
// almanac table in its session.
class ReportTest : public WorkFolderTest {
 protected:
  void SetUp() override {
    WorkFolderTest::SetUp();
    session_ = Session{};
  }
  void set_almanac(const std::vector<AlmanacRecord>& records) {
    session_.almanac = almanac_table_of(records.data(), static_cast<int>(records.size()));
  }
  const AlmanacTable& table() const { return session_.almanac; }

  Session session_;
};

using ::read_text;
using ::write_text;

inline bool file_exists(const std::string& name) { return std::filesystem::exists(name); }

// An almanac entry of week 2379 with toa 147456 s (Mon 2025-08-11 16:57:36
// GPS), the elements of GPS PRN 1 of that week, the mean anomaly moved on by
// half a radian per PRN so each satellite sits elsewhere.
inline AlmanacRecord test_record(int16_t prn) { return fixtures::prn01_week2379_moved(prn, 0.5); }

inline AlmanacTable almanac_of(const std::vector<AlmanacRecord>& records) {
  return almanac_table_of(records.data(), static_cast<int>(records.size()));
}

// Offsets in km added to the almanac position of a satellite at an epoch (or,
// when `absolute`, the position itself), or nothing to leave its position
// line out of that epoch.
struct Offset {
  double dx, dy, dz;
  bool absolute = false;
};
using OffsetRule = std::function<std::optional<Offset>(int16_t prn, int epoch_index)>;

inline std::optional<Offset> no_offset(int16_t, int) { return Offset{0.0, 0.0, 0.0}; }

// Epoch i of a generated file: 2025-08-11, 15 minutes apart from 00:00:00
// (an hour from 24 on is on the days after; the epoch line names the day).
struct EpochTime {
  int hour, minute;
};
inline EpochTime epoch_time(int i) { return {i * 15 / 60, i * 15 % 60}; }

// The almanac position, km, of `record` at the epoch (whole `second`).
inline EcefPosition almanac_km(const AlmanacRecord& record, int hour, int minute, int second) {
  GpsTime t = gps_time_from_calendar(2025, 8, 11, hour, minute, second);
  const EcefPosition p =
      satellite_position(record, t.seconds_of_week, static_cast<int16_t>(t.week)).ecef;
  return {p.x / 1000.0, p.y / 1000.0, p.z / 1000.0};
}

// An SP3-c file of `epochs` epochs for the records, each position line the
// almanac position plus the rule's offset, written as "PGnn" with 6 decimals.
// The epoch lines carry `seconds` (the positions are those of its whole part).
inline std::string make_sp3(int epochs, const std::vector<AlmanacRecord>& records,
                            const OffsetRule& rule = no_offset, double seconds = 0.0) {
  std::string text = "#cP2025  8 11  0  0  0.00000000      96 ORBIT IGb20 HLM  TST\n";
  text += "## 2379  86400.00000000   900.00000000 60898 0.0000000000000\n";
  text += "/* GENERATED FROM THE ALMANAC MODEL\n";
  char line[160];
  for (int i = 0; i < epochs; ++i) {
    EpochTime t = epoch_time(i);
    std::snprintf(line, sizeof line, "*  2025  8 %2d %2d %2d %11.8f\n", 11 + t.hour / 24,
                  t.hour % 24, t.minute, seconds);
    text += line;
    for (const AlmanacRecord& r : records) {
      std::optional<Offset> offset = rule(r.prn, i);
      if (!offset) continue;
      EcefPosition p = almanac_km(r, t.hour, t.minute, static_cast<int>(seconds));
      if (offset->absolute) p = EcefPosition{0.0, 0.0, 0.0};
      std::snprintf(line, sizeof line, "PG%02d%14.6f%14.6f%14.6f%14.6f\n", r.prn, p.x + offset->dx,
                    p.y + offset->dy, p.z + offset->dz, 123.456789);
      text += line;
    }
  }
  text += "EOF\n";
  return text;
}

// The lines of a text, without their line feeds.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The comma-separated fields of a line, as numbers where they are numbers.
inline std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> values;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) values.push_back(std::strtod(field.c_str(), nullptr));
  return values;
}

}  // namespace sp3_test
