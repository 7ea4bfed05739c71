// Fuzzes the site file reader, its findings and the site's ECEF position, and
// the name as the screen shows it: no control character may come through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "input/screen_text.h"
#include "input/site.h"
#include "platform/text_file.h"
#include "screen_safe_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextFile* file = open_memory_file(data, size);
  const Failure failure = read_site_stream(file);
  close_text_file(file);
  if (!failed(failure)) {
    set_site_ecef(geodetic_to_ecef(site.position));
    fuzz::check_screen_safe(screen_text(site.name, true), true);
    for (const SiteFinding& finding : site_findings) {
      if (finding.value < 0 || finding.value >= kSiteValueCount) std::abort();
      fuzz::check_screen_safe(screen_text_cut(finding.text, 20));
    }
  }
  return 0;
}
