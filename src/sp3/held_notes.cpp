// Notes held back in a list and given to a sink later.
#include "sp3/held_notes.h"

NoteSink holding_note_sink(HeldNotes* notes) {
  NoteSink sink;
  sink.standard_output = [notes](const char* text) {
    notes->push_back(HeldNote{HeldNote::Kind::standard_output, text});
  };
  sink.bell = [notes]() { notes->push_back(HeldNote{HeldNote::Kind::bell, {}}); };
  return sink;
}

void show_held_notes(const HeldNotes& notes, const NoteSink& sink) {
  for (const HeldNote& note : notes) {
    switch (note.kind) {
      case HeldNote::Kind::standard_output: note_stdout(sink, note.text.c_str()); break;
      case HeldNote::Kind::bell: note_bell(sink); break;
    }
  }
}
