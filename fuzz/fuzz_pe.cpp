// The string-table reader over arbitrary executables: a damaged file is a
// refusal with a reason, never a read outside the image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/pe_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that any overread is caught.
  std::vector<uint8_t> image(data, data + size);
  PeStringTable table;
  std::string why;
  if (ReadPeStringTable(image.data(), image.size(), &table, &why)) {
    for (const auto& [n, s] : table) {
      std::string utf8 = Utf16ToUtf8(s);
      if (utf8.size() > 4 * s.size()) __builtin_trap();
    }
  } else if (why.empty()) {
    __builtin_trap();
  }
  return 0;
}
