#include "text/cp932_unicode.h"

#include <iconv.h>

namespace {

// Decodes one UTF-32BE value from iconv's output.
char32_t ReadUtf32Be(const unsigned char* p) {
  return (char32_t{p[0]} << 24) | (char32_t{p[1]} << 16) | (char32_t{p[2]} << 8) | char32_t{p[3]};
}

}  // namespace

char32_t Cp932CodeToUnicode(uint16_t code) {
  if (code < 0x80) return code == 0x5C ? U'\u00A5' : char32_t{code};
  char in[2];
  size_t in_len = 0;
  if (code < 0x100) {
    in[in_len++] = static_cast<char>(code);
  } else {
    in[in_len++] = static_cast<char>(code >> 8);
    in[in_len++] = static_cast<char>(code & 0xFF);
  }
  iconv_t cd = iconv_open("UTF-32BE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  unsigned char out[8] = {};
  char* src = in;
  char* dst = reinterpret_cast<char*>(out);
  size_t dst_left = sizeof(out);
  size_t r = iconv(cd, &src, &in_len, &dst, &dst_left);
  iconv_close(cd);
  // One character exactly: a lone lead byte or a pair that decodes to two
  // characters is not a character of the table.
  if (r == static_cast<size_t>(-1) || in_len != 0 || sizeof(out) - dst_left != 4) return 0;
  return ReadUtf32Be(out);
}
