// The plug-in path on arbitrary files: the built-in decoders' detection on
// the first 2048 bytes (zero-filled) and their GetPicture, whose every
// successful bitmap must pass the checks drawing relies on; and those checks
// on arbitrary blocks.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/picture_standin.h"
#include "formats/plugin_dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  uint8_t head[QELBO_PLUGIN_HEAD_SIZE] = {};
  if (size > 0) std::memcpy(head, file.data(), std::min(size, sizeof(head)));
  // TGA is known by its extension, everything else by its bytes.
  for (const char* name : {"pic.dat", "pic.tga"}) {
    if (!StandinIsSupported(name, head)) continue;
    QelboBlock info{}, bits{};
    const int32_t r =
        StandinGetPicture(file.data(), static_cast<int64_t>(size), QELBO_PLUGIN_MEMORY_IMAGE, &info, &bits, nullptr, 0);
    if (r == QELBO_PLUGIN_OK) {
      const std::span<const uint8_t> i(static_cast<const uint8_t*>(info.data), info.size);
      const std::span<const uint8_t> b(static_cast<const uint8_t*>(bits.data), bits.size);
      if (CheckPluginDib(i, b) != PluginDibCheck::kOk) std::abort();
    } else if (info.data != nullptr || bits.data != nullptr) {
      std::abort();
    }
    std::free(info.data);
    std::free(bits.data);
  }
  const size_t split = size > 0 ? data[0] * 5u % (size + 1) : 0;
  std::vector<uint8_t> a(file.begin(), file.begin() + static_cast<long>(split));
  std::vector<uint8_t> b(file.begin() + static_cast<long>(split), file.end());
  CheckPluginDib(std::span<const uint8_t>(a.data(), a.size()), std::span<const uint8_t>(b.data(), b.size()));
  return 0;
}
