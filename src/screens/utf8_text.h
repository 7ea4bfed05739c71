// Writing characters, by their code points below U+10000, as UTF-8.
#pragma once
#include <cstddef>
#include <string>

// Writes c at out (room for three bytes) and gives the bytes written.
inline size_t put_utf8(char* out, char32_t c) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

inline void append_utf8(std::string* out, char32_t c) {
  char bytes[3];
  out->append(bytes, put_utf8(bytes, c));
}
