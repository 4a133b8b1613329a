// The so4 assembler: assembly source (UTF-8) to an instruction image.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct AssembleOptions {
  bool append_end = true;  // append end_of_text
  // When set, receives every label with its offset from the text start.
  std::map<std::string, uint32_t>* labels = nullptr;
};

// Assembles `source`; on failure returns false with `error` holding every
// error of the file, one a line, as "FILE:LINE:COLUMN: what was expected"
// (the column counts bytes from 1). `file_name` only names the source in errors.
bool Assemble(std::string_view source, const std::string& file_name, const AssembleOptions& options,
              std::vector<uint8_t>* out, std::string* error);
