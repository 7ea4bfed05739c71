// An almanac file of either layout: YUMA or SEM, told apart by the file's
// first lines, read into the same AlmanacReading.
#include <string>

#include "common/numbers.h"
#include "input/almanac.h"
#include "input/sem_almanac.h"
#include "orbit/constants.h"

namespace {

// True when a SEM token gives field `field` a number of the field's kind,
// as store_almanac_field tells for a YUMA field's text.
bool token_holds_number(int field, const std::string& token) {
  const char* text = token.c_str();
  const char* limit = text + token.size();
  const char* end = nullptr;
  if (kAlmanacFields[field].kind == AlmanacValueKind::whole) {
    long ignored = 0;
    return scan_leading_long(text, limit, &ignored, &end);
  }
  double ignored = 0.0;
  return scan_leading_double(text, limit, &ignored, &end);
}

// A SEM almanac as the reading of a YUMA file of the same records. The notes
// are YUMA's: the week note after the first record, then the end-of-file
// note with the records read; a 33rd record fails, as in YUMA, after the
// week note.
AlmanacReading reading_of_sem(const SemAlmanac& sem, int16_t year, const NoteSink& notes,
                              const std::string& name) {
  AlmanacReading reading;
  reading.file_findings = sem.findings;
  const int records = static_cast<int>(sem.records.size());
  for (int slot = 0; slot < records && slot < kMaxAlmanacRecords; ++slot) {
    const SemRecord& sem_record = sem.records[static_cast<size_t>(slot)];
    AlmanacRecord record = sem_record.record;
    record.week = resolve_week(static_cast<int16_t>(record.week % kWeeksPerRollover), year);
    if (slot == 0) almanac_week_note(record.week, notes);
    reading.table.records[slot] = record;
    ++reading.table.count;
    reading.id_texts.push_back(sem_record.texts[kFieldId]);
    for (int field = 0; field < kAlmanacFieldCount; ++field) {
      const std::string& token = sem_record.texts[static_cast<size_t>(field)];
      if (!token_holds_number(field, token)) {
        reading.findings.push_back(AlmanacFinding{slot, field, token});
      }
    }
  }
  reading.records_started = reading.table.count;
  if (records > kMaxAlmanacRecords) {
    reading.failure = make_failure(FailureKind::fatal_error, name.c_str(),
                                   "More than 32 Satellites in Almanac - somethings wrong !");
  } else if (records == 0) {
    reading.failure = make_failure(
        FailureKind::fatal_error, name.c_str(),
        "Suspect < " + shown_file_name(name) + " > SEM almanac holds no whole record !");
  } else {
    almanac_end_of_file_note(reading.records_started, notes);
  }
  return reading;
}

}  // namespace

AlmanacReading read_almanac_stream(TextFile* file, int16_t year, const NoteSink& notes,
                                   const std::string& name) {
  const TextPiece head = peek_text(file, kSemHeaderLength);
  AlmanacReading reading = is_sem_almanac(head.text, head.length)
                               ? reading_of_sem(read_sem_almanac(file), year, notes, name)
                               : read_almanac(file, year, notes, name);
  reading.damage = input_damage(file, name);
  add_damage_to_failure(reading.damage, &reading.failure);
  return reading;
}

AlmanacReading read_almanac_file(int16_t year, const NoteSink& notes, const std::string& name) {
  TextFile* file = open_text_file(name.c_str(), "r");
  if (file == nullptr) {
    AlmanacReading reading;
    reading.failure =
        make_failure(FailureKind::fatal_error, name.c_str(), file_not_found_message(name));
    return reading;
  }
  AlmanacReading reading = read_almanac_stream(file, year, notes, name);
  close_text_file(file);
  return reading;
}
