// The note sinks: the platform console, or whatever the caller passes.
#include "common/notes.h"

#include <cstdarg>
#include <string>

#include "platform/console.h"
#include "platform/format_text.h"

// The order follows the fields of NoteSink: colour, console, standard output, bell.
NoteSink console_note_sink() {
  return NoteSink{console_set_colour, console_write, stdout_write, console_bell};
}

NoteSink silent_note_sink() { return NoteSink{}; }

void note_colour(const NoteSink& sink, int colour) {
  // Calling an empty std::function throws, so each of these functions tests its channel first.
  if (sink.set_colour) sink.set_colour(colour);
}

void note_console(const NoteSink& sink, const char* text) {
  if (sink.console) sink.console(text);
}

// Formats the whole text first, then hands it over in one call. The pointer is good only during
// that call, so a sink that keeps the text must copy it.
void note_console_printf(const NoteSink& sink, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = format_text_v(format, args);
  va_end(args);
  note_console(sink, text.c_str());
}

void note_stdout(const NoteSink& sink, const char* text) {
  if (sink.standard_output) sink.standard_output(text);
}

void note_stdout_printf(const NoteSink& sink, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = format_text_v(format, args);
  va_end(args);
  note_stdout(sink, text.c_str());
}

void note_bell(const NoteSink& sink) {
  if (sink.bell) sink.bell();
}
