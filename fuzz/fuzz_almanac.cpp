// Fuzzes the YUMA almanac reader: the whole loading loop on arbitrary bytes.
// A fatal exit (ProgramExit) is an expected outcome; a crash or a sanitizer
// report is not.
#include <cstddef>
#include <cstdint>

#include "input/almanac.h"
#include "platform/scripted.h"
#include "platform/text_file.h"
#include "shell/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scripted_reset();
  pc_year = static_cast<int16_t>(2026 - (size % 40));  // spread over the years the week rule covers
  TextFile* file = open_memory_file(data, size);
  try {
    load_almanac(file);
  } catch (const ProgramExit&) {
  }
  close_all_files();
  scripted_take_output();
  return 0;
}
