// The shared line buffer of the input readers.
#include "input/line_buffer.h"

char line_buffer[kLineBufferSize];
