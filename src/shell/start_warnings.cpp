// The main screen's warning block: composed from the readers' findings, sized
// to the window, written in red.
#include "shell/start_warnings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/screen_text.h"
#include "input/almanac.h"
#include "input/input_files.h"
#include "input/site.h"
#include "platform/console.h"
#include "platform/format_text.h"

namespace {

// Widest file text quoted in a warning line (a value without a number).
constexpr size_t kQuotedTextWidth = 20;

// The natural ranges the site reader tests values 1 to 5 against, as the
// warnings word them.
const char* const kRangeTexts[kSiteValueCount] = {
    "", "+-360 degrees", "+-90 degrees", "-12 km..100,000 km", "+-24 hours", "+-100 s",
};

// `file` is the site file's name as the lines show it (shown_file_name).
std::string site_warning(const std::string& file, const SiteFinding& finding) {
  const char* label = site_value_label(finding.value);
  const char* name = file.c_str();
  // The long-line kind is the one case that leaves the switch instead of returning, so its text is
  // built by the statement after it and the function ends in a return on each path.
  switch (finding.kind) {
    case SiteFindingKind::no_number:
      return format_text("%s line %d, %s \"%s\": no number, 0 used", name, finding.line, label,
                         screen_text_cut(finding.text, kQuotedTextWidth).c_str());
    case SiteFindingKind::out_of_range:
      // The finding's value number indexes kRangeTexts directly, which is why entry 0 is an empty
      // filler: value 2 picks "+-90 degrees". A reordering of the site values has to be carried
      // into that table too.
      return format_text("%s line %d, %s %s: beyond %s", name, finding.line, label,
                         screen_text_cut(finding.text, kScreenNumberWidth).c_str(),
                         kRangeTexts[finding.value]);
    case SiteFindingKind::comma_after_number:
      // Shows both what the file holds and what was taken from it: the text 51,5 read as 51 gives
      // "51,5" in quotes, then "read as 51".
      return format_text("%s line %d, %s \"%s\": read as %s, the comma ends the number", name,
                         finding.line, label,
                         screen_text_cut(finding.text, kScreenNumberWidth).c_str(),
                         screen_number("%.10g", finding.used).c_str());
    case SiteFindingKind::long_line: break;
  }
  return format_text("%s line %d over 189 characters: %s and later values moved", name,
                     finding.line, label);
}

// The texts are string literals, so the pointer stays valid for the caller. The switch has no
// default; the empty string after it covers a value that is none of the enumerators.
const char* problem_text(AlmanacProblem problem) {
  switch (problem) {
    case AlmanacProblem::not_a_number: return "not a number";
    case AlmanacProblem::infinite: return "infinite";
    case AlmanacProblem::too_large: return "too large for an orbit";
    case AlmanacProblem::not_in_0_to_1: return "outside [0, 1)";
    case AlmanacProblem::not_positive: return "not above 0";
    case AlmanacProblem::too_small: return "too small for an orbit";
  }
  return "";
}

// In these, `file` is the almanac's name as the lines show it.
std::string almanac_warning(const std::string& file, const AlmanacRecord& record,
                            const AlmanacFieldProblem& problem) {
  return format_text("%s PRN %d, %s %s: %s", file.c_str(), record.prn,
                     almanac_field_name(problem.field),
                     screen_number("%.10g", problem.value).c_str(), problem_text(problem.problem));
}

std::string almanac_no_number_warning(const std::string& file, const AlmanacRecord& record,
                                      const AlmanacFinding& finding) {
  return format_text("%s PRN %d, %s \"%s\": no number, 0 used", file.c_str(), record.prn,
                     almanac_field_name(finding.field),
                     screen_text_cut(finding.text, kQuotedTextWidth).c_str());
}

// A record left out for its ID, named by its place in the file.
std::string almanac_id_warning(const std::string& file, const AlmanacIdFinding& finding) {
  // Slots count from 0 and the lines count records from 1, hence the + 1 on both slots below. A
  // finding in slot 4 whose PRN was first read in slot 1 is worded as record 5, already read in
  // record 2.
  const std::string text = screen_text_cut(finding.text, kQuotedTextWidth);
  if (finding.fault == AlmanacIdFault::not_a_prn) {
    return format_text("%s record %d, ID \"%s\": not a PRN (%d-%d, %d-%d), not used", file.c_str(),
                       finding.slot + 1, text.c_str(), kFirstGpsPrn, kLastGpsPrn, kFirstQzssPrn,
                       kLastQzssPrn);
  }
  return format_text("%s record %d, ID \"%s\": PRN %d already read (record %d), not used",
                     file.c_str(), finding.slot + 1, text.c_str(), almanac_id_prn(finding.text),
                     finding.first_slot + 1);
}

// A SEM file's finding on the file as a whole: line 1's count of records
// against the records present, or the record the file's end cut short,
// named by its PRN (its token quoted when that is no PRN).
std::string almanac_file_warning(const std::string& file, const SemFinding& finding) {
  if (finding.kind == SemFindingKind::count_differs) {
    return format_text("%s line 1 says %d records, the file holds %d", file.c_str(),
                       finding.declared, finding.present);
  }
  // almanac_id_prn gives 0 for a token that is no PRN. The token is then quoted as the file has
  // it, since a number made from it would name no satellite.
  const int prn = almanac_id_prn(finding.prn_text);
  const std::string named =
      prn != 0 ? format_text("PRN %d", prn)
               : "PRN \"" + screen_text_cut(finding.prn_text, kQuotedTextWidth) + "\"";
  return format_text("%s %s: record cut short by the end of the file, not used", file.c_str(),
                     named.c_str());
}

// The lines of the record in `slot` of the table as read: for a record left
// out for its ID that one line; otherwise in the order of its fields, a field
// without a number with its own line only, not a second one for the 0 read.
void add_almanac_warnings(const Session& session, const std::string& file, int slot,
                          std::vector<std::string>* lines) {
  const std::vector<AlmanacIdFinding>& left_out = session.almanac_id_findings;
  // The first finding for this slot decides. The return below keeps the values of a record that is
  // not used from adding lines of their own.
  const auto id_finding = std::find_if(left_out.begin(), left_out.end(),
                                       [&](const AlmanacIdFinding& f) { return f.slot == slot; });
  if (id_finding != left_out.end()) {
    lines->push_back(almanac_id_warning(file, *id_finding));
    return;
  }
  // Slots in the findings count the records as read, so the record comes from almanac_as_read. In
  // a table of usable records alone, the same index could name another satellite.
  const AlmanacRecord& record = session.almanac_as_read.records[slot];
  const std::vector<AlmanacFinding>& findings = session.almanac_findings;
  // Worked out once for the record and then filtered field by field. The loop over the fields sets
  // the order of the lines, whatever order the two lists are in.
  const std::vector<AlmanacFieldProblem> problems = almanac_record_problems(record);
  for (int field = 0; field < kAlmanacFieldCount; ++field) {
    const auto finding =
        std::find_if(findings.begin(), findings.end(),
                     [&](const AlmanacFinding& f) { return f.slot == slot && f.field == field; });
    if (finding != findings.end()) {
      lines->push_back(almanac_no_number_warning(file, record, *finding));
      continue;
    }
    // The loop does not stop at the first match, so a field with two problems would get two lines.
    for (const AlmanacFieldProblem& problem : problems) {
      if (problem.field == field) lines->push_back(almanac_warning(file, record, problem));
    }
  }
}

std::string fit_width(const std::string& line, int columns) {
  // The limit has to be ruled out before the cast, because kNoLimit is -1 and would become the
  // largest size_t. An unlimited line is returned unchanged.
  if (columns == kNoLimit) return line;
  return screen_text_cut(line, static_cast<size_t>(columns));
}

}  // namespace

std::vector<std::string> start_warning_lines(const Session& session) {
  std::vector<std::string> lines;
  lines.reserve(session.site_findings.size());
  const std::string site = shown_file_name(session.inputs.site);
  for (const SiteFinding& finding : session.site_findings) {
    lines.push_back(site_warning(site, finding));
  }
  const std::string almanac = shown_file_name(session.inputs.almanac);
  // Runs over the count as read, not the usable count, so records left out for their IDs get their
  // line at their own place among the others.
  for (int slot = 0; slot < session.almanac_as_read.count; ++slot) {
    add_almanac_warnings(session, almanac, slot, &lines);
  }
  for (const SemFinding& finding : session.almanac_file_findings) {
    lines.push_back(almanac_file_warning(almanac, finding));
  }
  return lines;
}

std::vector<std::string> input_damage_lines(const Session& session) {
  std::vector<std::string> lines;
  // The list holds pointers, so neither Failure is copied, and its order puts the site's line
  // before the almanac's.
  for (const Failure* damage : {&session.site_damage, &session.almanac_damage}) {
    if (failed(*damage)) lines.push_back(input_damage_text(*damage));
  }
  return lines;
}

std::vector<std::string> horizon_warning_lines(const HorizonReading& reading,
                                               std::string_view file_name) {
  std::vector<std::string> lines;
  lines.reserve(reading.findings.size());
  for (const HorizonFinding& finding : reading.findings) {
    lines.push_back(horizon_finding_text(finding, file_name));
  }
  return lines;
}

SiteHorizon load_site_horizon(const std::string& given_name) {
  SiteHorizon site_horizon{};
  const bool given = !given_name.empty();
  const std::string name = given ? given_name : kHorizonFileName;
  const std::optional<HorizonReading> reading = read_horizon_file(name);
  if (!reading) {
    // Only a file asked for by name is missed. Without one, the result goes back as it was
    // created: no points, no name, no lines and no failure.
    if (given) {
      site_horizon.failure = Failure{FailureKind::fatal_error, name, file_not_found_message(name)};
    }
    return site_horizon;
  }
  site_horizon.horizon = reading->horizon;
  // A file that holds just comments or rejected lines leaves the name empty, yet the lines for
  // what was rejected are still kept below.
  if (!site_horizon.horizon.points.empty()) site_horizon.name = name;
  site_horizon.warning_lines = horizon_warning_lines(*reading, name);
  return site_horizon;
}

void collect_start_warnings(Session* session, const std::vector<std::string>& more_lines) {
  // The assignment replaces whatever the session held, so a second call does not double the lines.
  // The other two groups are then appended in display order.
  session->warnings = start_warning_lines(*session);
  for (std::string& line : input_damage_lines(*session)) {
    session->warnings.push_back(std::move(line));
  }
  session->warnings.insert(session->warnings.end(), more_lines.begin(), more_lines.end());
  // The bell belongs here and not in write_start_warnings, which runs at every drawing and would
  // sound it each time the menu returns.
  if (!session->warnings.empty()) console_bell();
}

std::vector<std::string> fit_warning_block(const std::vector<std::string>& lines, int rows,
                                           int columns) {
  std::vector<std::string> block;
  const int count = static_cast<int>(lines.size());
  if (count == 0 || (rows != kNoLimit && rows <= 0)) return block;
  // The empty line above the block only when everything fits with it.
  if (rows == kNoLimit || rows > count) block.emplace_back();
  // When the lines do not all fit, one row is kept for the closing count. With 5 lines, 6 rows
  // take the empty line and all 5; 5 rows take the 5 lines alone; 4 rows take 3 lines and "... and
  // 2 more"; 1 row takes only "... and 5 more".
  const int shown = (rows == kNoLimit || rows >= count) ? count : rows - 1;
  for (int i = 0; i < shown; ++i)
    block.push_back(fit_width(lines[static_cast<size_t>(i)], columns));
  if (shown < count)
    block.push_back(fit_width(format_text("... and %d more", count - shown), columns));
  return block;
}

void write_start_warnings(const Session& session) {
  const std::vector<std::string>& warnings = session.warnings;
  if (warnings.empty()) return;
  // Asked at each drawing, so the block follows a window resized between two keys.
  const ConsoleSize size = console_size();
  int rows = (size.rows > 0) ? size.rows : kNoLimit;
  if (rows != kNoLimit) {
    const char* name = session.site.name;
    const size_t name_length = std::strlen(name);
    // The length is tested first because an empty name has no last character to look at. A kept
    // line feed moves the rest of the screen down one row, which the block then has to give up.
    const bool name_line_feed = name_length > 0 && name[name_length - 1] == '\n';
    rows -= kMainScreenRows + (name_line_feed ? 1 : 0);
  }
  const std::vector<std::string> block =
      fit_warning_block(warnings, rows, (size.cols > 0) ? size.cols : kNoLimit);
  // Leaves before the colour changes, so a drawing without a block does not turn later text red.
  if (block.empty()) return;
  // The colour is still red when this returns; nothing here sets it back, so whatever is drawn
  // next has to choose its own.
  console_set_colour(kColourRed);
  for (const std::string& line : block) {
    console_write(line.c_str());
    console_write("\r\n");
  }
}
