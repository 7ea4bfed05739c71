// The shared line buffer of the input readers.
#pragma once

// Reads take at most kLineReadLimit - 1 = 189 characters, line feed included.
inline constexpr int kLineReadLimit = 190;
inline constexpr int kLineBufferSize = 200;

extern char line_buffer[kLineBufferSize];
