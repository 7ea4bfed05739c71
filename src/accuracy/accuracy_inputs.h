// The inputs of the accuracy run: each file recognised by its content, the
// almanacs read into tables of their own, each SP3 file's GPS positions read
// once into memory, and the almanac's position at an epoch.
//
// Each of these is the one place where the accuracy run calls the program's
// readers and its orbit (the almanac reader, the text-piece reader, the SP3
// line parsers, satellite_position), so that a change of their interfaces
// is met here alone. Nothing here reads or writes the program-wide almanac
// table, the almanac's age or the site; the reader's own notes (the week
// note, the end-of-file note) are not shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/failure.h"
#include "orbit/types.h"

// What a file holds, by its content, compressed or not (the text inside a
// gzip, compress, bzip2 or xz file counts): an almanac (SEM: its first two
// lines a SEM header, is_sem_almanac; YUMA: a line that starts, after
// blanks, with the keyword "ID:" in any case, within its first
// kRecogniseBytes bytes), precise orbits (SP3: a first line starting with
// '#' and an epoch line starting with '*' before kRecogniseBytes bytes), or
// neither; `unreadable` when it cannot be opened.
enum class InputKind { almanac, sp3, neither, unreadable };
inline constexpr size_t kRecogniseBytes = 65536;
InputKind recognise_input(const std::string& path);

// One almanac file: its name as given and the records that give a position
// at any time, each with its 10-bit file week in `week` (not resolved: the
// run resolves it against each SP3 file). The records that give none are
// named in `left_out` ("PRN 5 (SQRT(A))"), and so are those whose ID is no
// PRN or a PRN an earlier record has ("record 3 (ID "99999", not a PRN)",
// "record 7 (ID "4", PRN 4 already read)").
struct AlmanacInput {
  std::string name;
  std::vector<AlmanacRecord> records;
  std::vector<std::string> left_out;
  // A compressed file whose data ended at damage: "ended early: gzip data
  // damaged or cut short: ..."; the records before it are kept. Empty when
  // nothing ended early.
  std::string damage;
};

// Reads `path` with the program's almanac reader, YUMA or SEM by content
// (read_almanac_stream). A failure carries the reader's message (a file it
// refuses, as the menu would).
Failure read_almanac_input(const std::string& path, AlmanacInput* almanac);

// One SP3 file's GPS positions, epoch by epoch, as key 8 reads them: epoch
// lines whose six fields parse and name a real date and time, each time
// once (a line repeating the epoch before it is passed over with its
// lines); GPS position lines matched by PRN ("PG05", "P05", "P  5"); a line
// whose fields do not parse, or whose X, Y and Z are all equal, gives no
// position at that epoch. `notes` names each epoch line passed over for its
// date or as a repeat (sp3_epoch_line_problem: "line 52: '...' is not a real
// date and time (epoch skipped)").
inline constexpr uint8_t kNoLine = 0;
inline constexpr uint8_t kValidPosition = 1;
inline constexpr uint8_t kInvalidLine = 2;  // a line without a usable position
struct Sp3Track {
  int16_t prn;
  std::vector<uint8_t> valid;  // per epoch: kNoLine, kValidPosition or kInvalidLine
  std::vector<double> x;       // km, ECEF, per epoch (0 where not valid)
  std::vector<double> y;
  std::vector<double> z;
};
struct Sp3Orbits {
  std::string name;
  std::vector<int64_t> epochs;     // seconds since the GPS epoch, whole seconds
  std::vector<Sp3Track> tracks;    // in order of first appearance
  std::vector<std::string> notes;  // epoch lines passed over, in file order
};

// Reads `path` once. False when it cannot be opened. A compressed file whose
// data ends at damage gives the epochs before it, and a last note "ended
// early: gzip data damaged or cut short: ..." (is_ended_early_note).
bool read_sp3_orbits(const std::string& path, Sp3Orbits* orbits);
// True for the note read_sp3_orbits gives a file that ended at damage.
bool is_ended_early_note(const std::string& note);

// The almanac's ECEF position, km, of `record` (its week the full week) at
// `gps_seconds` since the GPS epoch.
EcefPosition almanac_position_km(const AlmanacRecord& record, int64_t gps_seconds);

// The whole text of `path` as the program reads text (carriage returns
// dropped, a Ctrl-Z ending it). False when it cannot be opened.
bool read_whole_text(const std::string& path, std::string* text);
