// Fuzzes the SEM almanac reader on arbitrary bytes. Besides crashes and
// sanitizer reports, it checks what the reader promises: the recogniser on
// the peeked start and the reader agree; at most kSemRecordLimit records;
// every field of every record is what its token gives, in the YUMA units,
// and every record has the header's week and toa; every token is one token
// (no white space); the findings match what was read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/numbers.h"
#include "input/sem_almanac.h"
#include "orbit/constants.h"
#include "platform/text_file.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The same value, not-a-number included (an "nan" token reads as 0, but a
// huge exponent times pi can still overflow to infinity).
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool one_token(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c == ' ' || (c >= '\t' && c <= '\r')) return false;
  }
  return true;
}

double semicircles_read(const std::string& token) { return leading_double(token.c_str()) * kPi; }

void check_record(const SemRecord& sem_record, const SemAlmanac& sem) {
  const AlmanacRecord& r = sem_record.record;
  const auto& t = sem_record.texts;
  for (const std::string& text : t) check(one_token(text));
  check(r.toa == sem.toa);
  check(r.week == static_cast<int16_t>(static_cast<uint16_t>(sem.file_week & 0xFFFF)));
  check(r.prn == static_cast<int16_t>(static_cast<uint16_t>(leading_int32(t[0].c_str()) & 0xFFFF)));
  check(r.health ==
        static_cast<int16_t>(static_cast<uint16_t>(leading_int32(t[1].c_str()) & 0xFFFF)));
  check(same(r.eccentricity, leading_double(t[2].c_str())));
  check(same(r.inclination, (0.30 + leading_double(t[4].c_str())) * kPi));
  check(same(r.right_ascension_rate, semicircles_read(t[5])));
  check(same(r.sqrt_a, leading_double(t[6].c_str())));
  check(same(r.right_ascension, semicircles_read(t[7])));
  check(same(r.arg_of_perigee, semicircles_read(t[8])));
  check(same(r.mean_anomaly, semicircles_read(t[9])));
  check(same(r.af0, leading_double(t[10].c_str())));
  check(same(r.af1, leading_double(t[11].c_str())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextFile* file = open_memory_file(data, size);
  const TextPiece head = peek_text(file, kSemHeaderLength);
  const bool recognised = is_sem_almanac(head.text, head.length);
  const SemAlmanac sem = read_sem_almanac(file);
  close_text_file(file);
  check(sem.recognised == recognised);
  if (!sem.recognised) {
    check(sem.records.empty() && sem.findings.empty());
    return 0;
  }
  const int records = static_cast<int>(sem.records.size());
  check(records <= kSemRecordLimit);
  for (const SemRecord& record : sem.records) check_record(record, sem);
  // Findings only once the file was read to its end: a record cut short
  // first, then a count that differs from the records with it.
  if (records == kSemRecordLimit) check(sem.findings.empty());
  int present = records;
  size_t next = 0;
  if (next < sem.findings.size() && sem.findings[next].kind == SemFindingKind::record_cut_short) {
    check(one_token(sem.findings[next].prn_text));
    check(sem.findings[next].prn == leading_int32(sem.findings[next].prn_text.c_str()));
    ++present;
    ++next;
  }
  if (next < sem.findings.size()) {
    const SemFinding& count = sem.findings[next];
    check(count.kind == SemFindingKind::count_differs);
    check(count.declared == sem.declared_count && count.present == present);
    check(count.declared != count.present);
    ++next;
  } else if (records < kSemRecordLimit) {
    check(sem.declared_count == present);
  }
  check(next == sem.findings.size());
  return 0;
}
