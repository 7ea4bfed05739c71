// Fuzzes the almanac reading the program does, YUMA or SEM by content
// (read_almanac_stream): the whole loading of arbitrary bytes. A failure
// given back is an expected outcome; a crash or a sanitizer report is not.
// Every record loaded is checked too: one without an unusable field gives a
// finite position. Each field noted as holding no number was read as 0, the
// notes come in table and field order, and their text as the warnings show it
// holds no control character. Of the records read, those with a PRN for an
// ID, one per PRN, are used, and every other one is named. A SEM input gives
// the records the SEM reader reads, weeks resolved, 1 to 32 of them or a
// failure, and its findings on the file; a YUMA input has none of those.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "input/almanac.h"
#include "input/sem_almanac.h"
#include "common/notes.h"
#include "orbit/constants.h"
#include "common/screen_text.h"
#include "orbit/satellite_position.h"
#include "platform/text_file.h"
#include "screen_safe_check.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The same value, not-a-number included.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Whether field `field` of `record` holds what a 0 read there gives: 0, for
// the week the full week of file week 0, and for a SEM inclination (an
// offset from 0.30 semicircles) 0.30 pi.
bool read_as_zero(const AlmanacRecord& record, int field, int16_t year, bool sem) {
  if (sem && field == kFieldInclination) return record.inclination == 0.30 * kPi;
  const double values[] = {static_cast<double>(record.prn),
                           static_cast<double>(record.health),
                           record.eccentricity,
                           record.toa,
                           record.inclination,
                           record.right_ascension_rate,
                           record.sqrt_a,
                           record.right_ascension,
                           record.arg_of_perigee,
                           record.mean_anomaly,
                           record.af0,
                           record.af1};
  if (field == kAlmanacFieldCount - 1) return record.week == resolve_week(0, year);
  return values[field] == 0.0;
}

void check_findings(const AlmanacReading& reading, int16_t year, bool sem) {
  const AlmanacTable& table = reading.table;
  int last = -1;
  for (const AlmanacFinding& finding : reading.findings) {
    if (finding.slot < 0 || finding.slot >= table.count) std::abort();
    if (finding.field < 0 || finding.field >= kAlmanacFieldCount) std::abort();
    const int place = finding.slot * kAlmanacFieldCount + finding.field;
    if (place <= last) std::abort();
    last = place;
    if (!read_as_zero(table.records[finding.slot], finding.field, year, sem)) std::abort();
    fuzz::check_screen_safe(screen_text_cut(finding.text, 20));
  }
}

// The records used: one text per record read, each record either used or
// named once, the PRNs used distinct and in range, each as its ID's text says.
void check_usable(const AlmanacReading& reading) {
  const AlmanacTable& table = reading.table;
  if (reading.id_texts.size() != static_cast<size_t>(table.count)) std::abort();
  const UsableAlmanac usable = usable_almanac(table, reading.id_texts);
  if (usable.table.count + static_cast<int>(usable.findings.size()) != table.count) std::abort();
  bool seen[kLastQzssPrn + 1] = {};
  for (int slot = 0; slot < usable.table.count; ++slot) {
    const int prn = usable.table.records[slot].prn;
    const bool gps = prn >= kFirstGpsPrn && prn <= kLastGpsPrn;
    const bool qzss = prn >= kFirstQzssPrn && prn <= kLastQzssPrn;
    if (!(gps || qzss) || seen[prn]) std::abort();
    seen[prn] = true;
  }
  for (const AlmanacIdFinding& finding : usable.findings) {
    if (finding.slot < 0 || finding.slot >= table.count) std::abort();
    const int prn = almanac_id_prn(finding.text);
    if ((finding.fault == AlmanacIdFault::not_a_prn) != (prn == 0)) std::abort();
    if (prn != 0 && table.records[finding.slot].prn != prn) std::abort();
    fuzz::check_screen_safe(screen_text_cut(finding.text, 20));
  }
}

// A SEM input's reading against the SEM reader's records: the same records
// in file order, each week resolved with `year`, its findings on the file
// passed on; a failure for none or more than 32 records, and only then.
void check_sem(const AlmanacReading& reading, const SemAlmanac& sem, int16_t year) {
  const int records = static_cast<int>(sem.records.size());
  check(failed(reading.failure) == (records == 0 || records > kMaxAlmanacRecords));
  if (failed(reading.failure)) return;
  check(reading.table.count == records && reading.records_started == records);
  check(reading.file_findings.size() == sem.findings.size());
  for (int slot = 0; slot < records; ++slot) {
    const AlmanacRecord& a = reading.table.records[slot];
    const AlmanacRecord& b = sem.records[static_cast<size_t>(slot)].record;
    check(a.prn == b.prn && a.health == b.health);
    check(a.week == resolve_week(static_cast<int16_t>(b.week % kWeeksPerRollover), year));
    check(same(a.eccentricity, b.eccentricity) && same(a.inclination, b.inclination));
    check(same(a.sqrt_a, b.sqrt_a) && same(a.mean_anomaly, b.mean_anomaly));
    check(reading.id_texts[static_cast<size_t>(slot)] ==
          sem.records[static_cast<size_t>(slot)].texts[kFieldId]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Spread over the years the week rule covers; the notes go nowhere.
  const auto year = static_cast<int16_t>(2026 - (size % 40));
  TextFile* file = open_memory_file(data, size);
  const TextPiece head = peek_text(file, kSemHeaderLength);
  const bool sem = is_sem_almanac(head.text, head.length);
  const AlmanacReading reading = read_almanac_stream(file, year, silent_note_sink());
  close_text_file(file);
  if (sem) {
    TextFile* again = open_memory_file(data, size);
    check_sem(reading, read_sem_almanac(again), year);
    close_text_file(again);
  } else {
    check(reading.file_findings.empty());
  }
  if (!failed(reading.failure)) {
    check_findings(reading, year, sem);
    check_usable(reading);
    for (int slot = 0; slot < reading.table.count; ++slot) {
      const AlmanacRecord& record = reading.table.records[slot];
      const std::vector<AlmanacFieldProblem> problems = almanac_record_problems(record);
      const char* unusable = unusable_almanac_field(record);
      if (unusable != nullptr && problems.empty()) std::abort();
      if (unusable != nullptr) continue;
      for (const int16_t week : {record.week, int16_t{0}, int16_t{3000}}) {
        const EcefPosition p = satellite_position(record, 302400.0, week).ecef;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
      }
    }
  }
  return 0;
}
