// Fuzzes the site file reader, its findings and the site's ECEF position, and
// the name as the screen shows it: no control character may come through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "input/screen_text.h"
#include "input/site.h"
#include "platform/text_file.h"

namespace {

// Aborts when `shown` holds a control character other than a final line feed.
void check_safe(const std::string& shown) {
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto c = static_cast<unsigned char>(shown[i]);
    const bool final_line_feed = c == '\n' && i + 1 == shown.size();
    if ((c < 0x20 && !final_line_feed) || c == 0x7F) std::abort();
    if (c == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) <= 0x9F) {
      std::abort();  // a C1 control in UTF-8
    }
    if (c >= 0x80 && utf8_sequence_length(shown, i) == 0 && (c & 0xC0) != 0x80) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TextFile* file = open_memory_file(data, size);
  const Failure failure = read_site_stream(file);
  close_text_file(file);
  if (!failed(failure)) {
    set_site_ecef(geodetic_to_ecef(site.position));
    check_safe(screen_text(site.name, true));
    for (const SiteFinding& finding : site_findings) {
      if (finding.value < 0 || finding.value >= kSiteValueCount) std::abort();
      check_safe(screen_text_cut(finding.text, 20));
    }
  }
  return 0;
}
