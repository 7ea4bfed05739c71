// Inputs the plan's end-to-end tests share: the example set moved to the
// week of a daylight-saving change, with SITE.TXT on the zone's winter time.
#pragma once
#include <string>

#include "e2e/example_inputs.h"
#include "e2e/pty_harness.h"

namespace e2e {

// The example set with SITE.TXT's hours at +1.00 (Central European winter
// time) and the almanac moved to GPS week 2411 (file week 363, the example's
// 402 less 39 weeks): its toa two and a half days before the change to
// summer time on 2026-03-29, so a plan from that midnight is not stale.
inline bool write_berlin_march_set(const TempDir& dir) {
  if (!write_example_set(dir)) return false;
  std::string site = dir.read_file("SITE.TXT").value_or("");
  const size_t hours = site.find("0.0 ; hours");
  if (hours == std::string::npos) return false;
  site.replace(hours, 3, "1.0");
  std::string almanac = dir.read_file("ALMANAC.TXT").value_or("");
  size_t moved = 0;
  for (size_t at = almanac.find(" 402\n"); at != std::string::npos;
       at = almanac.find(" 402\n", at)) {
    almanac.replace(at, 5, " 363\n");
    ++moved;
  }
  return moved > 0 && dir.write_file("SITE.TXT", site) && dir.write_file("ALMANAC.TXT", almanac);
}

}  // namespace e2e
