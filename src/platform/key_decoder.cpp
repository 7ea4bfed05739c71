// Key decoding: a lone ESC, or ESC with the rest of a cursor or function key.
#include "platform/key_decoder.h"

#include <cerrno>
#include <cstdlib>

#include "platform/keyboard.h"

namespace {

// A CSI sequence ends with a byte from '@' to '~'.
bool is_csi_final(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// The largest ESCDELAY taken, milliseconds: beyond it a lone ESC would seem
// to do nothing.
constexpr long kMaxEscapeDelayMs = 10000;

}  // namespace

int decode_key(const unsigned char* bytes, size_t length, size_t* consumed) {
  *consumed = 0;
  if (length == 0) return -1;
  const bool opens_sequence =
      bytes[0] == kKeyEscape && length > 1 && (bytes[1] == '[' || bytes[1] == 'O');
  if (!opens_sequence) {
    *consumed = 1;
    return bytes[0];
  }
  size_t end = 2;
  if (bytes[1] == '[' && length > 2 && bytes[2] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    end = length > 3 ? 4 : 3;
  } else if (bytes[1] == '[') {
    // ESC [ parameters intermediates final, e.g. ESC [ A, ESC [ 1 1 ~, ESC [ 1 ; 5 C.
    while (end < length && !is_csi_final(bytes[end])) ++end;
    if (end < length) ++end;
  } else if (end < length) {
    // SS3: ESC O and one more byte (F1 to F4, keypad keys in application mode).
    ++end;
  }
  *consumed = end;
  return kKeySpecial + bytes[end - 1];
}

bool key_sequence_incomplete(const unsigned char* bytes, size_t length) {
  if (length == 0 || bytes[0] != kKeyEscape) return false;
  if (length == 1) return true;
  if (bytes[1] == 'O') return length < 3;
  if (bytes[1] != '[') return false;
  if (length > 2 && bytes[2] == '[') return length < 4;
  for (size_t i = 2; i < length; ++i) {
    if (is_csi_final(bytes[i])) return false;
  }
  return true;
}

int escape_delay_ms(const char* escdelay) {
  if (escdelay == nullptr || *escdelay == '\0') return kDefaultEscapeDelayMs;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(escdelay, &end, 10);
  if (errno != 0 || *end != '\0' || value < 0 || value > kMaxEscapeDelayMs) {
    return kDefaultEscapeDelayMs;
  }
  return static_cast<int>(value);
}
