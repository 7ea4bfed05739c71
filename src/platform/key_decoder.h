// Turns the bytes a terminal sends into keys: a pure function, no terminal.
#pragma once
#include <cstddef>

// Decodes the first key in bytes[0..length). Sets *consumed to the bytes it
// took (at least 1 when length > 0). A lone ESC is kKeyEscape; ESC followed by
// a CSI or SS3 sequence (ESC [ A, ESC O P, ESC [ 1 1 ~, ...) or by any other
// byte but ESC is one key with a code of kKeySpecial or above; ESC ESC is a
// lone ESC followed by the next key. An ESC [ sequence still
// missing its final byte is taken whole as it stands.
int decode_key(const unsigned char* bytes, size_t length, size_t* consumed);
