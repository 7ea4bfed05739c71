// Fuzzes the site file reader and the site's ECEF position.
#include <cstddef>
#include <cstdint>

#include "input/site.h"
#include "platform/scripted.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scripted_reset();
  site = SiteConfig{};
  TextFile* file = open_memory_file(data, size);
  try {
    read_site_stream(file);
    site.ecef = geodetic_to_ecef(site.position);
  } catch (const ProgramExit&) {
  }
  close_all_files();
  scripted_take_output();
  return 0;
}
