// Both archive forms parsed from arbitrary bytes: the input as a list file
// (its first half) with a tag file (its second half), and as a file that
// carries an appended archive. Every accepted entry must lie in the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/archive_format.h"

namespace {

void CheckIndex(const ArchiveIndex& index, uint64_t file_size) {
  for (const ArchiveEntry& e : index.entries) {
    if (std::memchr(e.name, 0, kArchiveNameSize) == nullptr) std::abort();
    if (static_cast<uint64_t>(e.offset) + e.length > file_size) std::abort();
    FindArchiveEntry(index, e.name);
  }
  if (!index.tags.empty() && index.tags.size() != index.entries.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  std::string why;
  ArchiveIndex index;

  size_t half = size / 2;
  std::vector<uint8_t> list(file.begin(), file.begin() + static_cast<long>(half));
  std::vector<uint8_t> tags(file.begin() + static_cast<long>(half), file.end());
  uint64_t data_size = size * 4;
  if (ParseArchiveList(list.data(), list.size(), tags.data(), tags.size(), data_size, &index, &why))
    CheckIndex(index, data_size);

  auto read = [&file](uint64_t off, void* dst, size_t n) {
    if (off > file.size() || n > file.size() - off) return false;
    std::memcpy(dst, file.data() + off, n);
    return true;
  };
  if (ParseArchiveAppended(file.size(), read, &index, &why)) CheckIndex(index, file.size());

  // Names from the input looked up as the engine would.
  std::string name(reinterpret_cast<const char*>(data), size < 20 ? size : 20);
  FindArchiveEntry(index, name.c_str());
  return 0;
}
