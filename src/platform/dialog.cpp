/*
 * Measures by whole characters, stopping at a NUL or before one that would not fit.
 */
#include "platform/dialog.h"

#include "platform/text_codec.h"

size_t Cp932FitBytes(const std::string& text, size_t max_bytes) {
  size_t i = 0;
  while (i < text.size() && text[i] != 0) {
    size_t width = IsCp932Lead(text[i]) && i + 1 < text.size() ? 2 : 1;
    if (i + width > max_bytes) break;
    i += width;
  }
  return i;
}
