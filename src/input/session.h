// What one run of the program works from: the names of its input files, the
// site, the almanac table, what the readers noticed in them and the year the
// almanac's weeks resolved with.
// The shell owns it; screens, reports and commands read it by const
// reference, so nothing about the inputs lives in a global and several
// almanac tables can be loaded side by side.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "input/almanac.h"
#include "input/input_files.h"
#include "input/site.h"

struct Session {
  // The files the inputs are read from, as given (or the fixed names): every
  // message about one names it so.
  InputNames inputs;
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
  std::vector<SemFinding> almanac_file_findings;      // a SEM file's, on the file as a whole
  // A compressed almanac or site file whose data ended at damage: what was
  // read before it stands (input_damage; none when nothing ended early).
  Failure almanac_damage;
  Failure site_damage;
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
  session->almanac_file_findings = std::move(reading.file_findings);
  session->almanac_damage = std::move(reading.damage);
}

// Keeps a site file read without failure in `session`: the site as read,
// its findings and its damage.
inline void keep_site_reading(SiteReading reading, Session* session) {
  session->site = reading.site;
  session->site_findings = std::move(reading.findings);
  session->site_damage = std::move(reading.damage);
}
