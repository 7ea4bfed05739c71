// The main screen's warning block: what the readers noticed at start-up in
// the site file and the almanac, values they took as the files give them but
// that are almost surely not what the files meant (a line without a number, a
// latitude of 1000, a decimal comma, a line too long, an eccentricity of 1.5
// or of "nan"), the almanac records left out for their IDs, a SEM file's
// record count or last record, and a compressed file that ended early. The
// values stand (a record left out shows in the listing alone); the block says
// so, in red, one line per finding, below the site block, on every drawing
// of the main screen. Each line names its file as the session's inputs name
// it (SITE.TXT and ALMANAC.TXT unless given), shown as file text.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "input/session.h"
#include "sky/horizon.h"

// One line per finding, without a line break: first the site file's
// findings, then the almanac's, record by record in the order read: for a
// record left out for its ID (no PRN, or a PRN read before) that one line, by
// the record's place in the file; otherwise field by field in the reader's
// order: a field without a number, or else each unusable value
// (almanac_record_problems); then a SEM file's findings on the file as a
// whole ("ALMANAC.TXT line 1 says 32 records, the file holds 31",
// "ALMANAC.TXT PRN 31: record cut short by the end of the file, not used").
// File text in them is made safe for the screen and cut short.
std::vector<std::string> start_warning_lines(const Session& session);

// The line of each input that ended early at damage, the site file's first
// ("SITE.TXT.gz ended early: gzip data damaged or cut short: ...").
std::vector<std::string> input_damage_lines(const Session& session);

// HORIZON.TXT's findings (sky/horizon.h), one line each in file order, the
// file named as `file_name`.
std::vector<std::string> horizon_warning_lines(const HorizonReading& reading,
                                               std::string_view file_name);

// The site's horizon as the program and the commands load it: the file
// `given_name` names, which must be there, or else the folder's HORIZON.TXT
// when it has one (none: no horizon, no failure).
struct SiteHorizon {
  Horizon horizon;
  std::string name;                        // the file's, when it has points
  std::vector<std::string> warning_lines;  // horizon_warning_lines
  Failure failure;                         // a given file that is not there
};
SiteHorizon load_site_horizon(const std::string& given_name);

// Start-up, once the files are loaded: keeps start_warning_lines, then
// input_damage_lines, then `more_lines` (the horizon's), in the session's
// warnings for the main screen and sounds the bell once when there are any.
void collect_start_warnings(Session* session, const std::vector<std::string>& more_lines = {});

// Rows the main screen takes without the block: the banner, the site block
// and the menu (21), and the line below the menu where the cursor (or a
// note) stands. A site name that keeps its line feed takes one more.
inline constexpr int kMainScreenRows = 22;
inline constexpr int kNoLimit = -1;

// The block for `rows` free rows and `columns` columns (kNoLimit: no limit):
// an empty line, then the lines, each cut at the width; the empty line only
// when everything fits with it. When the lines do not all fit, as many as fit
// and then "... and K more"; nothing when no row is free.
std::vector<std::string> fit_warning_block(const std::vector<std::string>& lines, int rows,
                                           int columns);

// The main screen's hook, after the site block: the session's warnings as a
// block that fits the window (console_size; no limit when it is unknown), in
// red, each line ending in "\r\n".
void write_start_warnings(const Session& session);
