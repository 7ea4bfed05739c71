// Fuzzes the site file reader, its findings and the site's ECEF position, and
// the name as the screen shows it: no control character may come through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/screen_text.h"
#include "input/site.h"
#include "orbit/ecef_geodetic.h"
#include "platform/text_file.h"
#include "screen_safe_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextFile* file = open_memory_file(data, size);
  SiteReading reading = read_site_stream(file);
  close_text_file(file);
  if (!failed(reading.failure)) {
    SiteConfig& site = reading.site;
    site.ecef = geodetic_to_ecef(site.position);
    fuzz::check_screen_safe(screen_text(site.name, true), true);
    for (const SiteFinding& finding : reading.findings) {
      if (finding.value < 0 || finding.value >= kSiteValueCount) std::abort();
      fuzz::check_screen_safe(screen_text_cut(finding.text, 20));
    }
  }
  return 0;
}
