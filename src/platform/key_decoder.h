// Turns the bytes a terminal sends into keys: pure functions, no terminal.
#pragma once
#include <cstddef>

// Decodes the first key in bytes[0..length). Sets *consumed to the bytes it
// took (at least 1 when length > 0). Only ESC [ (CSI) and ESC O (SS3) open a
// sequence: ESC [ A, ESC O P, ESC [ 1 1 ~, the Linux console's ESC [ [ A,
// ... are one key with a code of
// kKeySpecial or above. ESC followed by any other byte is a lone ESC, and that
// byte is the next key. An ESC [ sequence still missing its final byte, or a
// bare ESC O, is taken whole as it stands.
int decode_key(const unsigned char* bytes, size_t length, size_t* consumed);

// True while bytes[0..length) is the start of a sequence whose rest may still
// come: a lone ESC, ESC O, ESC [ [, or ESC [ without its final byte.
bool key_sequence_incomplete(const unsigned char* bytes, size_t length);

// How long the rest of a sequence may take to follow its ESC, milliseconds:
// the value of ESCDELAY when it is a whole number from 0 to 10000, otherwise
// 100 (vim's ttimeoutlen).
inline constexpr int kDefaultEscapeDelayMs = 100;
int escape_delay_ms(const char* escdelay);
