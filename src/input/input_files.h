// The input files by name: the fixed names the program looks for, the names
// a run was given instead (--almanac, --site, --sp3), and what a reader says
// when a compressed input ended at damage.
//
// A name is opened as given (relative to the current folder, which -C has
// set). Every message that names the file names it as given, shown as the
// screen shows file text (screen_text), so that with the fixed names every
// text is the one it always was.
#pragma once
#include <string>

#include "common/failure.h"
#include "platform/text_file.h"

inline constexpr const char* kAlmanacFileName = "ALMANAC.TXT";
inline constexpr const char* kSiteFileName = "SITE.TXT";
inline constexpr const char* kSp3FileName = "sp3.txt";

struct InputNames {
  std::string almanac = kAlmanacFileName;
  std::string site = kSiteFileName;
  std::string sp3 = kSp3FileName;
  // The site's horizon file (--horizon); empty: the folder's HORIZON.TXT
  // when there is one, and no horizon when there is none.
  std::string horizon;
};

// `name` as a message shows it: control characters as '?' (screen_text).
std::string shown_file_name(const std::string& name);

// The "File Not Found" message of an input that cannot be opened:
// "\r\n< SITE.TXT > File Not Found, Please see < _README_.TXT >\r\n" with
// the name shown in its place.
std::string file_not_found_message(const std::string& name);

// What `file` (opened as `name`) says once read: when its compressed data
// ended at damage (text_file_error), a fatal_error failure of `name` whose
// message is "ended early: " and libarchive's report ("ended early: gzip
// data damaged or cut short: truncated gzip input"), shown as file text;
// none otherwise. The text read before the damage stands: callers keep what
// they computed from it and say the file ended early.
Failure input_damage(const TextFile* file, const std::string& name);

// The one-line warning of a damage, as a warning block or a console warning
// shows it after its label: "sp3.txt.gz ended early: gzip data ...".
std::string input_damage_text(const Failure& damage);

// A reader's failure on a file whose data ended at damage: the damage said
// after the failure's own message, on a line of its own, so that a missing
// value is not taken for the file's whole story. Unchanged when `damage` is
// none.
void add_damage_to_failure(const Failure& damage, Failure* failure);
