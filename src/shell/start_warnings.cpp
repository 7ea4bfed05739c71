// The main screen's warning block: composed from the readers' findings, sized
// to the window, written in red.
#include "shell/start_warnings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/screen_text.h"
#include "input/almanac.h"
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

std::string site_warning(const SiteFinding& finding) {
  const char* label = site_value_label(finding.value);
  switch (finding.kind) {
    case SiteFindingKind::no_number:
      return format_text("SITE.TXT line %d, %s \"%s\": no number, 0 used", finding.line, label,
                         screen_text_cut(finding.text, kQuotedTextWidth).c_str());
    case SiteFindingKind::out_of_range:
      return format_text("SITE.TXT line %d, %s %s: beyond %s", finding.line, label,
                         screen_text_cut(finding.text, kScreenNumberWidth).c_str(),
                         kRangeTexts[finding.value]);
    case SiteFindingKind::comma_after_number:
      return format_text("SITE.TXT line %d, %s \"%s\": read as %s, the comma ends the number",
                         finding.line, label,
                         screen_text_cut(finding.text, kScreenNumberWidth).c_str(),
                         screen_number("%.10g", finding.used).c_str());
    case SiteFindingKind::long_line:
      break;
  }
  return format_text("SITE.TXT line %d over 189 characters: %s and later values moved",
                     finding.line, label);
}

const char* problem_text(AlmanacProblem problem) {
  switch (problem) {
    case AlmanacProblem::not_a_number:
      return "not a number";
    case AlmanacProblem::infinite:
      return "infinite";
    case AlmanacProblem::too_large:
      return "too large for an orbit";
    case AlmanacProblem::not_in_0_to_1:
      return "outside [0, 1)";
    case AlmanacProblem::not_positive:
      return "not above 0";
    case AlmanacProblem::too_small:
      return "too small for an orbit";
  }
  return "";
}

std::string almanac_warning(const AlmanacRecord& record, const AlmanacFieldProblem& problem) {
  return format_text("ALMANAC.TXT PRN %d, %s %s: %s", record.prn,
                     almanac_field_name(problem.field),
                     screen_number("%.10g", problem.value).c_str(), problem_text(problem.problem));
}

std::string almanac_no_number_warning(const AlmanacRecord& record,
                                      const AlmanacFinding& finding) {
  return format_text("ALMANAC.TXT PRN %d, %s \"%s\": no number, 0 used", record.prn,
                     almanac_field_name(finding.field),
                     screen_text_cut(finding.text, kQuotedTextWidth).c_str());
}

// A record left out for its ID, named by its place in the file.
std::string almanac_id_warning(const AlmanacIdFinding& finding) {
  const std::string text = screen_text_cut(finding.text, kQuotedTextWidth);
  if (finding.fault == AlmanacIdFault::not_a_prn) {
    return format_text("ALMANAC.TXT record %d, ID \"%s\": not a PRN (%d-%d, %d-%d), not used",
                       finding.slot + 1, text.c_str(), kFirstGpsPrn, kLastGpsPrn, kFirstQzssPrn,
                       kLastQzssPrn);
  }
  return format_text("ALMANAC.TXT record %d, ID \"%s\": PRN %d already read (record %d), not used",
                     finding.slot + 1, text.c_str(), almanac_id_prn(finding.text),
                     finding.first_slot + 1);
}

// The lines of the record in `slot` of the table as read: for a record left
// out for its ID that one line; otherwise in the order of its fields, a field
// without a number with its own line only, not a second one for the 0 read.
void add_almanac_warnings(const Session& session, int slot, std::vector<std::string>* lines) {
  const std::vector<AlmanacIdFinding>& left_out = session.almanac_id_findings;
  const auto id_finding = std::find_if(left_out.begin(), left_out.end(),
                                       [&](const AlmanacIdFinding& f) { return f.slot == slot; });
  if (id_finding != left_out.end()) {
    lines->push_back(almanac_id_warning(*id_finding));
    return;
  }
  const AlmanacRecord& record = session.almanac_as_read.records[slot];
  const std::vector<AlmanacFinding>& findings = session.almanac_findings;
  const std::vector<AlmanacFieldProblem> problems = almanac_record_problems(record);
  for (int field = 0; field < kAlmanacFieldCount; ++field) {
    const auto finding =
        std::find_if(findings.begin(), findings.end(),
                     [&](const AlmanacFinding& f) { return f.slot == slot && f.field == field; });
    if (finding != findings.end()) {
      lines->push_back(almanac_no_number_warning(record, *finding));
      continue;
    }
    for (const AlmanacFieldProblem& problem : problems) {
      if (problem.field == field) lines->push_back(almanac_warning(record, problem));
    }
  }
}

std::string fit_width(const std::string& line, int columns) {
  if (columns == kNoLimit) return line;
  return screen_text_cut(line, static_cast<size_t>(columns));
}

}  // namespace

std::vector<std::string> start_warning_lines(const Session& session) {
  std::vector<std::string> lines;
  lines.reserve(session.site_findings.size());
  for (const SiteFinding& finding : session.site_findings) lines.push_back(site_warning(finding));
  for (int slot = 0; slot < session.almanac_as_read.count; ++slot) {
    add_almanac_warnings(session, slot, &lines);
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

void collect_start_warnings(Session* session, const std::vector<std::string>& more_lines) {
  session->warnings = start_warning_lines(*session);
  session->warnings.insert(session->warnings.end(), more_lines.begin(), more_lines.end());
  if (!session->warnings.empty()) console_bell();
}

std::vector<std::string> fit_warning_block(const std::vector<std::string>& lines, int rows,
                                           int columns) {
  std::vector<std::string> block;
  const int count = static_cast<int>(lines.size());
  if (count == 0 || (rows != kNoLimit && rows <= 0)) return block;
  // The empty line above the block only when everything fits with it.
  if (rows == kNoLimit || rows > count) block.emplace_back();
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
  const ConsoleSize size = console_size();
  int rows = (size.rows > 0) ? size.rows : kNoLimit;
  if (rows != kNoLimit) {
    const char* name = session.site.name;
    const size_t name_length = std::strlen(name);
    const bool name_line_feed = name_length > 0 && name[name_length - 1] == '\n';
    rows -= kMainScreenRows + (name_line_feed ? 1 : 0);
  }
  const std::vector<std::string> block =
      fit_warning_block(warnings, rows, (size.cols > 0) ? size.cols : kNoLimit);
  if (block.empty()) return;
  console_set_colour(kColourRed);
  for (const std::string& line : block) {
    console_write(line.c_str());
    console_write("\r\n");
  }
}
