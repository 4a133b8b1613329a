// Text-line files of _text_load: a text split into lines once, read by
// index afterwards.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct TextLines {
  std::vector<uint8_t> text;     // the file as LoadFile mode 1 delivers it
  std::vector<uint32_t> start;   // each line's first byte in text
  std::vector<uint32_t> length;  // each line's length, without its break
};

// Splits text into lines: CR LF and LF CR are one break each; a lone CR or
// LF stays in its line, except as the text's last byte; 0x1A ends the text;
// after a final break comes one more, empty, line.
void SplitTextLines(std::span<const uint8_t> text, std::vector<uint32_t>* start, std::vector<uint32_t>* length);
