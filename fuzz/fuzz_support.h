// What the fuzz targets that read a file from disk share: a scratch folder
// of their own and the input written into it.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

// Makes a fresh folder from the mkdtemp `pattern` ("/tmp/NAME-XXXXXX") and
// enters it; false when it cannot.
inline bool enter_scratch_folder(const char* pattern) {
  std::string folder = pattern;
  return mkdtemp(folder.data()) != nullptr && chdir(folder.c_str()) == 0;
}

// The fuzzer's bytes as the file `name` in the current folder.
inline void write_input(const char* name, const uint8_t* data, size_t size) {
  std::FILE* out = std::fopen(name, "wb");
  if (out == nullptr) return;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
}

}  // namespace fuzz
