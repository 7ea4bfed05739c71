// What one run of the program works from: the site, the almanac table, what
// the readers noticed in them and the year the almanac's weeks resolved with.
// The shell owns it; screens, reports and commands read it by const
// reference, so nothing about the inputs lives in a global and several
// almanac tables can be loaded side by side.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "input/almanac.h"
#include "input/site.h"

struct Session {
  SiteConfig site{};     // its `ecef` set by the shell before a screen uses it
  AlmanacTable almanac{};
  std::vector<SiteFinding> site_findings;
  std::vector<AlmanacFinding> almanac_findings;
  // The main screen's warning block, one line per finding (start_warnings).
  std::vector<std::string> warnings;
  int16_t pc_year = 0;  // the PC clock's year at start-up; the almanac's weeks resolve with it
};
