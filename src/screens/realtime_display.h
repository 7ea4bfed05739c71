// Menu key 1: the satellites above the site's horizon, redrawn every second.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/input_files.h"
#include "input/session.h"
#include "orbit/types.h"
#include "sky/sky_view.h"

void run_realtime_display(const Session& session);

// One refresh for the clock reading `clock` (calendar seconds of the PC
// clock): writes the screen's lines as one frame, drawn over the old ones.
// Returns false when azimuth_elevation failed for a record (the failure text
// has then been written, ending the frame).
bool draw_realtime_refresh(const Session& session, long long clock);

// The note shown below the menu and the live table when the PC clock's own
// offset from UTC (read with the clock last) differs from SITE.TXT's hours,
// e.g. "Note: the PC clock is now UTC+2.00, SITE.TXT says +1.00" after a
// change to summer time. False, with `text` untouched, when they agree or the
// clock's offset is not known.
inline constexpr size_t kClockOffsetNoteSize = 256;
bool clock_offset_note(const SiteConfig& site, char* text, size_t size,
                       std::string_view site_file = kSiteFileName);
// The same note for the machine's offset `offset_seconds` (seconds east) at
// another instant, such as a command's --at.
bool clock_offset_note_for(const SiteConfig& site, int32_t offset_seconds, char* text, size_t size,
                           std::string_view site_file = kSiteFileName);

// Key 1's text, which `gpsalm sky` prints too. The lines above the rows over
// `site` for the PC-clock reading `clock` at `gps`, the almanac `age_days` old: the title
// (ending in "   - any Key to Quit" with `key_hint`), an empty line, the PC
// local time, the GPS week and seconds, the age, an empty line and the
// column header, with no line feed after it.
std::string realtime_header_text(const SiteConfig& site, int64_t clock, const GpsTime& gps,
                                 double age_days, bool key_hint);
// One row of the table, after a line feed.
std::string realtime_row_text(const SkySatellite& satellite);
// The count after the rows: "  N SV's".
std::string realtime_count_text(int count);
// The line below the count when some satellite listed is unhealthy in the
// almanac (health not 0): "Unhealthy in the almanac: PRN 4, 17", the PRNs
// in the rows' order; empty when none is.
std::string realtime_unhealthy_text(const SkyView& view);
