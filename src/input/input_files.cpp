// Input file names in messages, and the damage a compressed input ended at.
#include "input/input_files.h"

#include "common/screen_text.h"

// Builds the messages for input files that are absent or whose data ended at damage. input_damage
// hands the name on as given, because input_damage_text converts it for the screen when the
// warning is built.
std::string shown_file_name(const std::string& name) { return screen_text(name); }

std::string file_not_found_message(const std::string& name) {
  return "\r\n< " + shown_file_name(name) + " > File Not Found, Please see < _README_.TXT >\r\n";
}

Failure input_damage(const TextFile* file, const std::string& name) {
  const char* error = text_file_error(file);
  if (error == nullptr) return {};
  return make_failure(FailureKind::fatal_error, name.c_str(), "ended early: " + screen_text(error));
}

std::string input_damage_text(const Failure& damage) {
  return shown_file_name(damage.file) + " " + damage.message;
}

void add_damage_to_failure(const Failure& damage, Failure* failure) {
  // Damage alone does not make a failure: when the reader succeeded, *failure stays untouched and
  // the caller reports the damage separately.
  if (!failed(damage) || !failed(*failure)) return;
  failure->message += "\r\n" + input_damage_text(damage) + "\r\n";
}
