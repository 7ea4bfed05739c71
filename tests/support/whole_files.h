// Whole files written and read back, for the unit and end-to-end tests (and
// the fuzz targets) that give the program its input files, read its reports
// or read a file of tests/data, examples/ or /proc.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

// Writes `text` as the whole of file `name`, byte for byte; true when all of
// it was written.
inline bool write_text(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
  out.close();
  return out.good();
}

// The file's bytes; empty when it cannot be read.
inline std::string read_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}
