// `gpsalm sky`: the satellites above the site's horizon at one PC-clock
// reading, as one refresh of menu key 1 shows them, as text or as CSV.
#pragma once
#include <cstdint>
#include <string>

#include "input/session.h"
#include "orbit/types.h"
#include "sky/sky_view.h"

struct SkyTable {
  const SiteConfig* site;   // the site the sky is seen from
  int64_t clock;            // calendar seconds of the PC-clock reading
  GpsTime gps;              // its GPS time, with the site's two offsets
  double almanac_age_days;  // of the table's last record, as key 1 shows it
  // The satellites above the horizon, in table order. When azimuth_elevation
  // failed (a site on the polar axis), view.computed is false,
  // view.failed_prn names the record, and the view holds those before it.
  SkyView view;
};

// The sky over the session's site (its `ecef` set) at the PC-clock reading
// `clock`, from its almanac table, computed as key 1 computes one refresh;
// each satellite masked or not by `mask` (its elevation mask and horizon).
SkyTable compute_sky_table(const Session& session, int64_t clock, const SkyMask& mask = {});

// Key 1's refresh as text: the title (without the key hint), the PC and GPS
// times, the age line, the column header, the rows, the count and key 1's
// line of the unhealthy satellites when there are any, ending with a line feed.
std::string sky_table_text(const SkyTable& table);
// The header
// "prn,azimuth_deg,elevation_deg,east_km,north_km,up_km,range_km,health,masked"
// and a row per satellite, with more decimals than the screen's: health as
// the almanac gives it, masked 1 when the satellite is below the mask or the
// horizon at its azimuth, 0 otherwise.
std::string sky_table_csv(const SkyTable& table);
