// The notes sink: the platform console unless the caller sets another.
#include "input/notes.h"

#include <cstdarg>
#include <string>

#include "platform/console.h"
#include "platform/format_text.h"

namespace {

// Hands notes to one shared sink, which starts as the platform console on first use and can be
// swapped at run time. The printf forms build their text first and pass it to the plain forms,
// where a null callback drops it.
NoteSink& current_sink() {
  static NoteSink sink = console_note_sink();
  return sink;
}

}  // namespace

NoteSink console_note_sink() {
  return NoteSink{console_set_colour, console_write, stdout_write, console_bell};
}

NoteSink set_note_sink(const NoteSink& sink) {
  // Has to be a copy, because current_sink returns a reference and the next line overwrites what
  // it refers to. Passing the returned sink back in restores it.
  const NoteSink previous = current_sink();
  current_sink() = sink;
  return previous;
}

void note_colour(int colour) {
  if (current_sink().set_colour != nullptr) current_sink().set_colour(colour);
}

void note_console(const char* text) {
  if (current_sink().console != nullptr) current_sink().console(text);
}

void note_console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = format_text_v(format, args);
  va_end(args);
  note_console(text.c_str());
}

void note_stdout(const char* text) {
  if (current_sink().standard_output != nullptr) current_sink().standard_output(text);
}

void note_stdout_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = format_text_v(format, args);
  va_end(args);
  note_stdout(text.c_str());
}

void note_bell() {
  if (current_sink().bell != nullptr) current_sink().bell();
}
