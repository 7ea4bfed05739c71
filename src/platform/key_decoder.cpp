// Key decoding: a lone ESC, or ESC with the rest of a cursor or function key.
#include "platform/key_decoder.h"

#include "platform/keyboard.h"

namespace {

// A CSI sequence ends with a byte from '@' to '~'.
bool is_csi_final(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

int decode_key(const unsigned char* bytes, size_t length, size_t* consumed) {
  *consumed = 0;
  if (length == 0) return -1;
  // A second ESC starts a key of its own: two quick presses are two ESCs.
  if (bytes[0] != kKeyEscape || length == 1 || bytes[1] == kKeyEscape) {
    *consumed = 1;
    return bytes[0] == kKeyEscape ? kKeyEscape : bytes[0];
  }
  unsigned char introducer = bytes[1];
  size_t end = 2;
  if (introducer == '[') {
    // ESC [ parameters intermediates final, e.g. ESC [ A, ESC [ 1 1 ~, ESC [ 1 ; 5 C.
    while (end < length && !is_csi_final(bytes[end])) ++end;
    if (end < length) ++end;
  } else if (introducer == 'O') {
    // SS3: ESC O and one more byte (F1 to F4, keypad keys in application mode).
    if (end < length) ++end;
  }
  // Any other byte after ESC (Alt plus a key) is taken with it as one key.
  *consumed = end;
  int final_byte = bytes[end - 1];
  return kKeySpecial + final_byte;
}
