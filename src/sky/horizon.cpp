// HORIZON.TXT: the reader, the interpolation around the circle and the
// findings' texts.
#include "sky/horizon.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>

#include "common/numbers.h"
#include "common/screen_text.h"
#include "platform/format_text.h"

namespace {

constexpr double kFullCircleDegrees = 360.0;
// Widest file text quoted in a finding, as for the other files' findings.
constexpr size_t kQuotedTextWidth = 20;
constexpr char kCommentMark = '#';

// White space of the C locale, as the number reader skips it.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The result is a view into the caller's characters and is valid only as long as they are. Text of
// white space alone comes back empty, which take relies on to skip blank lines.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// `azimuth_deg` modulo 360, in [0, 360); a value that rounds up to 360 is 0.
double wrapped_azimuth(double azimuth_deg) {
  // fmod keeps the sign of its first argument, so -10 stays -10 and becomes 350 by the addition,
  // while 370 gives 10 at once. The argument must be finite: an infinite one would give NaN, so
  // callers test for that first.
  double wrapped = std::fmod(azimuth_deg, kFullCircleDegrees);
  if (wrapped < 0.0) wrapped += kFullCircleDegrees;
  // A tiny negative value such as -1e-17 plus 360 rounds to exactly 360, which would fall outside
  // the half-open range.
  if (wrapped >= kFullCircleDegrees) wrapped = 0.0;
  return wrapped;
}

// Degrees from `from` clockwise to `to`, both in [0, 360): [0, 360).
double clockwise_gap(double from, double to) {
  // From 350 to 10 the difference is -340, and adding the circle gives the 20 degrees across
  // north.
  const double gap = to - from;
  return gap < 0.0 ? gap + kFullCircleDegrees : gap;
}

// The numbers of `text` (a line without its comment) when it is exactly two
// numbers separated by white space, each token a number as a whole.
bool two_numbers(std::string_view text, double* first, double* second) {
  // Filled locally and handed over only at the end, so the caller's two values are untouched when
  // the line is refused.
  double values[2] = {0.0, 0.0};
  int count = 0;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && is_space(text[at])) ++at;
    if (at == text.size()) break;
    size_t token_end = at;
    while (token_end < text.size() && !is_space(text[token_end])) ++token_end;
    // A third token is refused before it is scanned, which also keeps the scan from writing past
    // the two values.
    if (count == 2) return false;
    const char* token = text.data() + at;
    const char* limit = text.data() + token_end;
    const char* end = nullptr;
    // The scan must end where the token ends, so 12x is refused rather than read as 12. The limit
    // is passed because a view has no terminating zero.
    if (!scan_leading_double(token, limit, &values[count], &end) || end != limit) return false;
    ++count;
    at = token_end;
  }
  if (count != 2) return false;
  *first = values[0];
  *second = values[1];
  return true;
}

// Collects points and findings while take is called in file order; finish then gives both away. A
// line with data ends up in exactly one of the two, and of two points at the same azimuth the
// earlier line wins.
class HorizonReader {
 public:
  // Takes one line piece of the file's line `line`.
  void take(std::string_view piece, int line, bool long_line_rest) {
    if (!piece.empty() && piece.back() == '\n') piece.remove_suffix(1);
    const std::string_view text = trimmed(piece);
    // Without a comment mark, find gives npos and substr takes the whole text. The uncut text is
    // kept apart so that a finding quotes the line with its comment.
    const std::string_view data = trimmed(text.substr(0, text.find(kCommentMark)));
    if (data.empty()) return;
    // Prepared once for all the refusals below, which change just the kind and what is special to
    // it. The text is copied because the piece belongs to the caller.
    HorizonFinding finding{
        HorizonFindingKind::not_two_numbers, line, std::string(text), long_line_rest, 0, 0.0};
    double azimuth = 0.0;
    double elevation = 0.0;
    if (!two_numbers(data, &azimuth, &elevation)) {
      findings_.push_back(std::move(finding));
      return;
    }
    // Written as a negated "inside" test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(elevation >= kHorizonLowestDegrees && elevation <= kHorizonHighestDegrees)) {
      finding.kind = HorizonFindingKind::elevation_outside;
      findings_.push_back(std::move(finding));
      return;
    }
    // Has to come before the wrapping: infinity would turn into NaN there, and a NaN key would
    // break the order of the map.
    if (!std::isfinite(azimuth)) {
      finding.kind = HorizonFindingKind::azimuth_not_finite;
      findings_.push_back(std::move(finding));
      return;
    }
    const double wrapped = wrapped_azimuth(azimuth);
    // Compared after wrapping, so a line for 360 repeats an earlier line for 0.
    const auto earlier = same_azimuth(wrapped);
    if (earlier != points_.end()) {
      finding.kind = HorizonFindingKind::azimuth_repeated;
      finding.azimuth_deg = earlier->first;
      finding.first_line = earlier->second.line;
      findings_.push_back(std::move(finding));
      return;
    }
    points_.emplace(wrapped, Taken{elevation, line});
  }

  HorizonReading finish() {
    HorizonReading reading;
    reading.horizon.points.reserve(points_.size());
    // The map hands out its points by rising azimuth, the order the binary search in
    // horizon_elevation depends on.
    for (const auto& [azimuth, taken] : points_) {
      reading.horizon.points.push_back(HorizonPoint{azimuth, taken.elevation_deg});
    }
    reading.findings = std::move(findings_);
    return reading;
  }

 private:
  struct Taken {
    double elevation_deg;
    int line;  // the line that gave the point
  };
  using Points = std::map<double, Taken>;  // by azimuth, [0, 360)

  // The point taken already within kSameAzimuthDegrees of `azimuth` around
  // the circle, or end().
  Points::const_iterator same_azimuth(double azimuth) const {
    // The steps across north look at the first and the last point, which an empty map does not
    // have.
    if (points_.empty()) return points_.end();
    // This is the lowest point not below the lower edge of the tolerance. If it lies past the
    // upper edge, so do the points after it, and one look is enough.
    const auto near = points_.lower_bound(azimuth - kSameAzimuthDegrees);
    if (near != points_.end() && near->first < azimuth + kSameAzimuthDegrees) return near;
    // Across north: the last point before 360 or the first after 0.
    const auto last = std::prev(points_.end());
    // Shifts the last point back by a full circle, so that 359.9 is compared as -0.1 with an
    // azimuth near 0. The next test shifts the first point forward for an azimuth just below 360.
    if (last->first - kFullCircleDegrees > azimuth - kSameAzimuthDegrees) return last;
    const auto first = points_.begin();
    if (first->first + kFullCircleDegrees < azimuth + kSameAzimuthDegrees) return first;
    return points_.end();
  }

  Points points_;
  std::vector<HorizonFinding> findings_;
};

}  // namespace

HorizonReading read_horizon(TextFile* file) {
  HorizonReader reader;
  int line = 0;
  bool line_open = false;  // the piece read last did not end its line
  TextPiece piece{};
  while (read_line_piece(file, &piece)) {
    const bool rest = line_open;
    if (!line_open) ++line;
    const std::string_view text(piece.text, piece.length);
    // A piece without a line feed leaves its line open, so the next piece keeps the same number
    // and is marked as the rest of a long line. A line read in three pieces counts once.
    line_open = text.empty() || text.back() != '\n';
    reader.take(text, line, rest);
  }
  return reader.finish();
}

HorizonReading read_horizon_text(std::string_view text) {
  TextFile* file = open_memory_file(text.data(), text.size());
  HorizonReading reading = read_horizon(file);
  close_text_file(file);
  return reading;
}

std::optional<HorizonReading> read_horizon_file(const std::string& name) {
  TextFile* file = open_text_file(name.c_str(), "r");
  // Nothing is returned only when the file cannot be opened. An opened file without usable lines
  // gives a reading with no points.
  if (file == nullptr) return std::nullopt;
  HorizonReading reading = read_horizon(file);
  close_text_file(file);
  return reading;
}

double horizon_elevation(const Horizon& horizon, double azimuth_deg) {
  const std::vector<HorizonPoint>& points = horizon.points;
  if (points.empty()) return kNoHorizonDegrees;
  // One point holds for the whole circle. It also has to be caught here, since its gap to itself
  // is 0 and the division below would have no span.
  if (points.size() == 1) return points.front().elevation_deg;
  if (!std::isfinite(azimuth_deg)) {
    // Without a usable direction the highest point counts, so the answer is never below the
    // horizon in some direction.
    double highest = kNoHorizonDegrees;
    for (const HorizonPoint& p : points) highest = std::max(highest, p.elevation_deg);
    return highest;
  }
  const double azimuth = wrapped_azimuth(azimuth_deg);
  // The first point at or clockwise after the azimuth, and the one before it,
  // both around the circle.
  const auto next =
      std::lower_bound(points.begin(), points.end(), azimuth,
                       [](const HorizonPoint& p, double value) { return p.azimuth_deg < value; });
  const HorizonPoint& after = next == points.end() ? points.front() : *next;
  if (after.azimuth_deg == azimuth) return after.elevation_deg;
  const HorizonPoint& before = next == points.begin() ? points.back() : *(next - 1);
  // With points 10 at azimuth 350 and 20 at azimuth 10, azimuth 355 lies past the last point: the
  // one after is the first in the list, the span is 20, the fraction 5 / 20 = 0.25 and the result
  // 10 + 0.25 * 10 = 12.5.
  const double span = clockwise_gap(before.azimuth_deg, after.azimuth_deg);
  const double fraction = std::clamp(clockwise_gap(before.azimuth_deg, azimuth) / span, 0.0, 1.0);
  return before.elevation_deg + fraction * (after.elevation_deg - before.elevation_deg);
}

double mask_at(double mask_deg, const Horizon& horizon, double azimuth_deg) {
  if (horizon.points.empty()) return mask_deg;
  // The higher of the two limits counts: a mask of 5 under a horizon of 12.5 gives 12.5, a mask of
  // 15 stays 15.
  return std::max(mask_deg, horizon_elevation(horizon, azimuth_deg));
}

bool above_mask_at(double mask_deg, const Horizon& horizon, double azimuth_deg,
                   double elevation_deg) {
  // A satellite exactly at the limit is not above it, and a NaN elevation gives false.
  return elevation_deg - mask_at(mask_deg, horizon, azimuth_deg) > 0.0;
}

std::string horizon_finding_text(const HorizonFinding& finding, std::string_view file_name) {
  std::string where = format_text("%s line %d", screen_text(file_name).c_str(), finding.line);
  if (finding.long_line_rest) where += " after 189 characters";
  const std::string quoted = screen_text_cut(finding.text, kQuotedTextWidth);
  std::string what;
  switch (finding.kind) {
    case HorizonFindingKind::not_two_numbers: what = "not two numbers"; break;
    case HorizonFindingKind::elevation_outside: what = "elevation beyond +-90 degrees"; break;
    case HorizonFindingKind::azimuth_not_finite: what = "azimuth too large"; break;
    case HorizonFindingKind::azimuth_repeated:
      what = format_text("azimuth %s already on line %d",
                         screen_number("%.10g", finding.azimuth_deg).c_str(), finding.first_line);
      break;
  }
  return format_text("%s \"%s\": %s, ignored", where.c_str(), quoted.c_str(), what.c_str());
}
