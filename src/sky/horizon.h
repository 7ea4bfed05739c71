// HORIZON.TXT: the site's own horizon as a table of elevations by azimuth, and
// the elevation mask that it and the mask of the screens give together.
//
// Each line holds exactly two numbers, `azimuth_deg elevation_deg`, in any
// order of lines; `#` starts a comment anywhere on a line and empty lines are
// skipped. Azimuths are taken modulo 360. A line that cannot be used (not two
// numbers, an elevation outside -90..90, an azimuth already given) is a
// finding and is left out; the first of a repeated azimuth stands.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"

// The file's name when none is given.
inline constexpr const char* kHorizonFileName = "HORIZON.TXT";

// Elevations a horizon point may have, degrees, both ends included.
inline constexpr double kHorizonLowestDegrees = -90.0;
inline constexpr double kHorizonHighestDegrees = 90.0;
// Two azimuths closer than this, degrees, around the circle, are the same
// azimuth: far below any surveyed azimuth, far above the rounding of 360.1
// taken modulo 360 (about 1e-13 degrees).
inline constexpr double kSameAzimuthDegrees = 1e-9;
// What horizon_elevation gives for a horizon without points: below every
// satellite, so that the elevation mask alone counts. Degrees.
inline constexpr double kNoHorizonDegrees = kHorizonLowestDegrees;

struct HorizonPoint {
  double azimuth_deg;    // clockwise from north, [0, 360)
  double elevation_deg;  // -90 to 90
};

// The points in ascending azimuth, no azimuth twice; empty when there is no
// horizon (no file, or no usable line in it).
struct Horizon {
  std::vector<HorizonPoint> points;
};

enum class HorizonFindingKind {
  not_two_numbers,     // the line without its comment is not exactly two numbers
  elevation_outside,   // the elevation is outside -90..90 (or infinite)
  azimuth_not_finite,  // the azimuth is too large for a double (1e999)
  azimuth_repeated,    // the azimuth, modulo 360, was given on an earlier line
};

struct HorizonFinding {
  HorizonFindingKind kind;
  int line;  // the file's line, from 1
  // The line's bytes as read, its line feed dropped and white space at both
  // ends trimmed; its comment included.
  std::string text;
  // The rest of a line over 189 characters, read as a line of its own as
  // every reader of the program reads its files.
  bool long_line_rest;
  int first_line;      // azimuth_repeated: the line that gave the azimuth first; 0 otherwise
  double azimuth_deg;  // azimuth_repeated: the azimuth, modulo 360; 0 otherwise
};

struct HorizonReading {
  Horizon horizon;
  std::vector<HorizonFinding> findings;  // in file order
};

// Reads the lines of `file` (from where it stands to its end) in pieces of at
// most 189 characters with read_text_piece: carriage returns dropped, a
// Ctrl-Z ending the file, the rest of a longer line read as a line of its own
// with the same line number. The caller opens and closes the file.
HorizonReading read_horizon(TextFile* file);
// The same for text in memory.
HorizonReading read_horizon_text(std::string_view text);
// The same for the file `name` (relative to the current folder), opened
// and closed here; nothing when it cannot be opened (there is none).
std::optional<HorizonReading> read_horizon_file(const std::string& name);

// The horizon's elevation at `azimuth_deg` (any value; taken modulo 360),
// degrees: linear in azimuth between the two points around it on the circle
// (across north too), a point's own elevation at its azimuth; one point gives
// its elevation all round; no point gives kNoHorizonDegrees. A non-finite
// azimuth gives the highest elevation of the points.
double horizon_elevation(const Horizon& horizon, double azimuth_deg);

// The mask at an azimuth, degrees: the larger of the elevation mask
// `mask_deg` and the horizon there.
double mask_at(double mask_deg, const Horizon& horizon, double azimuth_deg);

// A satellite at `azimuth_deg`, `elevation_deg` counts as above the mask and
// horizon when its elevation is strictly above mask_at: the margin
// elevation_deg - mask_at(...) is positive.
bool above_mask_at(double mask_deg, const Horizon& horizon, double azimuth_deg,
                   double elevation_deg);

// The finding as one line of the main screen's warning block, without a
// line break, naming the file as given (`file_name`, shown as the screen
// shows file text), for example
//   HORIZON.TXT line 4 "120 abc": not two numbers, ignored
//   HORIZON.TXT line 5 "90 95": elevation beyond +-90 degrees, ignored
//   HORIZON.TXT line 6 "370 5": azimuth 10 already on line 2, ignored
// The line's text is shown as the screen shows file text, cut at 20 characters.
std::string horizon_finding_text(const HorizonFinding& finding,
                                 std::string_view file_name = kHorizonFileName);
