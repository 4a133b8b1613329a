/*
 * Finds the lines of a text in one pass and records them as parallel start and length arrays.
 */
#include "storage/text_lines.h"

void SplitTextLines(std::span<const uint8_t> text, std::vector<uint32_t>* start, std::vector<uint32_t>* length) {
  start->clear();
  length->clear();
  size_t n = 0;
  while (n < text.size() && text[n] != 0x1A) ++n;
  size_t line = 0;
  for (size_t i = 0; i < n;) {
    uint8_t c = text[i];
    // For "a", CR, LF, "b" the pair at index 1 gives line (0, 1), and the next line starts at 3.
    bool pair = i + 1 < n && ((c == '\r' && text[i + 1] == '\n') || (c == '\n' && text[i + 1] == '\r'));
    bool last = i + 1 == n && (c == '\r' || c == '\n');
    if (pair || last) {
      start->push_back(static_cast<uint32_t>(line));
      length->push_back(static_cast<uint32_t>(i - line));
      i += pair ? 2 : 1;
      line = i;
      continue;
    }
    ++i;
  }
  start->push_back(static_cast<uint32_t>(line));
  length->push_back(static_cast<uint32_t>(n - line));
}
