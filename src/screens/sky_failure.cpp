// The screens' text for a sky that cannot be computed.
#include "screens/sky_failure.h"

#include "platform/console.h"
#include "sky/sky_view.h"

void write_sky_failure(int16_t prn) {
  stdout_printf("\n\n%s", sky_failure_text(prn).text);
  stdout_write("\n\nPress any key to continue...");
}
