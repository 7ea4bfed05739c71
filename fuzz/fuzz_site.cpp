// Fuzzes the site file reader and the site's ECEF position.
#include <cstddef>
#include <cstdint>

#include "input/site.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextFile* file = open_memory_file(data, size);
  const Failure failure = read_site_stream(file);
  close_text_file(file);
  if (!failed(failure)) set_site_ecef(geodetic_to_ecef(site.position));
  return 0;
}
