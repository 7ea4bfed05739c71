// Notes held back to be shown later: key 8 scans every satellite in one pass
// over sp3.txt but shows each satellite's notes after those of the satellites
// before it in the table.
#pragma once
#include <string>
#include <vector>

#include "common/notes.h"

// What the scans write: standard-output text and the bell.
struct HeldNote {
  enum class Kind { standard_output, bell } kind;
  std::string text;
};
using HeldNotes = std::vector<HeldNote>;

// A sink that appends to `notes` (which must outlive it); colour and
// console text, which no scan writes, are dropped.
NoteSink holding_note_sink(HeldNotes* notes);
// Gives the held notes to `sink`, in the order they were written.
void show_held_notes(const HeldNotes& notes, const NoteSink& sink);
