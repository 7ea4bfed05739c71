// Fuzzes the YUMA almanac reader: the whole loading of arbitrary bytes. A
// failure given back is an expected outcome; a crash or a sanitizer report is not.
#include <cstddef>
#include <cstdint>

#include "input/almanac.h"
#include "input/notes.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const NoteSink kDropped = set_note_sink(NoteSink{});  // notes go nowhere
  (void)kDropped;
  // Spread over the years the week rule covers.
  const auto year = static_cast<int16_t>(2026 - (size % 40));
  TextFile* file = open_memory_file(data, size);
  const Failure failure = read_almanac(file, year);
  (void)failure;
  close_text_file(file);
  return 0;
}
