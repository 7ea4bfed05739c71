// Text from the input files, made safe to show on the terminal.
//
// A site name or any other text taken from a file may hold escape sequences
// and control characters that a terminal would act on (set the window's
// title, clear the screen, ...). On screen they show as '?', a TAB as a
// space; printable ASCII and well-formed UTF-8 stay as they are. Only what is
// shown changes: the values themselves, and what the reports write, keep
// their bytes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// `bytes` as the screen shows them: bytes below 32, 127, C1 controls
// (U+0080 to U+009F written in UTF-8) and bytes that are not part of a
// well-formed UTF-8 sequence become '?', a TAB a space. With
// keep_final_line_feed, a line feed as the very last byte stays (the site
// name keeps its line's end).
std::string screen_text(std::string_view bytes, bool keep_final_line_feed = false);

// screen_text of `bytes`, at most `columns` characters (each UTF-8
// character counted as one); a longer text is cut and ends in "...".
std::string screen_text_cut(std::string_view bytes, size_t columns);

// Length of the well-formed UTF-8 sequence that starts at bytes[at], one for
// an ASCII byte; 0 when the bytes there are no well-formed sequence.
size_t utf8_sequence_length(std::string_view bytes, size_t at);

// The largest cut of at most `limit` bytes that leaves no well-formed UTF-8
// character of `bytes` in halves.
size_t utf8_cut(std::string_view bytes, size_t limit);

// Widest number the main screen's site block shows whole: every line of the
// block then fits in 80 columns.
inline constexpr size_t kScreenNumberWidth = 16;

// `value` printed with the one-conversion printf `format` ("%.2f"); a text
// wider than kScreenNumberWidth is cut and ends in "...", so an absurd value
// (an altitude of 1e308) never runs across the screen.
std::string screen_number(const char* format, double value);
