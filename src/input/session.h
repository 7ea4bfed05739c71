// What one run of the program works from: the site, the almanac table, what
// the readers noticed in them and the year the almanac's weeks resolved with.
// The shell owns it; screens, reports and commands read it by const
// reference, so nothing about the inputs lives in a global and several
// almanac tables can be loaded side by side.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "input/almanac.h"
#include "input/site.h"

struct Session {
  SiteConfig site{};  // its `ecef` set by the shell before a screen uses it
  // The records every screen, report and command computes with: those of
  // the table as read with a good ID, one per PRN (usable_almanac).
  AlmanacTable almanac{};
  // Every record as ALMANAC.TXT gives it, for the listing (key 7) and the
  // warnings; almanac_findings and almanac_id_findings name its slots.
  AlmanacTable almanac_as_read{};
  std::vector<SiteFinding> site_findings;
  std::vector<AlmanacFinding> almanac_findings;
  std::vector<AlmanacIdFinding> almanac_id_findings;  // the records left out of `almanac`
  // The main screen's warning block, one line per finding (start_warnings).
  std::vector<std::string> warnings;
  int16_t pc_year = 0;  // the PC clock's year at start-up; the almanac's weeks resolve with it
};

// Keeps an almanac read without failure in `session`: the table as read
// with its findings, and the working table of its usable records.
inline void keep_almanac_reading(AlmanacReading reading, Session* session) {
  UsableAlmanac usable = usable_almanac(reading.table, reading.id_texts);
  session->almanac = usable.table;
  session->almanac_as_read = reading.table;
  session->almanac_findings = std::move(reading.findings);
  session->almanac_id_findings = std::move(usable.findings);
}
