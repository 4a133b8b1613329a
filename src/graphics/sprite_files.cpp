/*
 * Saves the sprite bank as a header file and a data file, and loads the pair back.
 * LoadSpriteMemory reads the header first, and the data only if a block exists and the file fits
 * its capacity. ApplySpriteFiles then relocates and checks a copy before it overwrites the bank.
 * Loading never allocates the bank's block, so that must be done beforehand.
 */
#include "graphics/sprite_files.h"

#include <cstring>
#include <vector>

#include "formats/le_reader.h"
#include "graphics/sprite_bank.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "storage/file_access.h"

namespace {

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The whole file, refusing one longer than `limit` bytes before reading it.
// False after the file layer's boxes or when too long (*too_long set).
bool ReadUpTo(Engine& e, const char* name, uint32_t limit, std::vector<uint8_t>& out, bool* too_long) {
  uint32_t size = 0;
  if (OpenForRead(e, name, &size) != 0) {
    CloseCurrent(e);
    return false;
  }
  if (size > limit) {
    CloseCurrent(e);
    *too_long = true;
    return false;
  }
  out.resize(size);
  // An empty file counts as read, with no read call made.
  int ok = size ? ReadCurrent(e, out.data(), size) : 1;
  CloseCurrent(e);
  return ok != 0;
}

}  // namespace

int SaveSpriteMemory(Engine& e, const char* header_name, const char* data_name, bool ask) {
  const SpriteBank& b = e.graphics.sprites.sprites;
  uint8_t h[kSpriteFileHeaderBytes];
  Put32(h, b.count);
  Put32(h + 4, b.used);
  Put32(h + 8, b.capacity);
  Put32(h + 12, 0);
  if (!WriteWholeFile(e, header_name, h, sizeof h, ask)) return 0;
  // A bank without a block has used 0, so this byte only supplies a non-null pointer for a
  // zero-length write.
  static const uint8_t kNothing = 0;
  return WriteWholeFile(e, data_name, b.block ? b.block.get() : &kNothing, b.used, ask);
}

SpriteLoad ApplySpriteFiles(SpriteBank& b, std::span<const uint8_t> header, std::span<const uint8_t> data) {
  if (!b.block || b.capacity == 0) return SpriteLoad::kNoMemory;
  if (header.size() < kSpriteFileHeaderBytes) return SpriteLoad::kDamaged;
  if (data.size() > b.capacity) return SpriteLoad::kTooLarge;
  LeCursor c(header);
  const uint32_t count = c.U32(), used = c.U32();
  c.U32();  // the capacity when saved is not applied
  const uint32_t saved_at = c.U32();
  // The product is 64-bit because a count of 0x10000000 would wrap to 0x40000000 in 32 bits. Once
  // this passes, dir_end fits its 32-bit type. Data beyond used is ignored.
  if (used > data.size() || uint64_t{count} * kBankEntryBytes > used) return SpriteLoad::kDamaged;
  // Relocate into a copy and check it whole before the bank takes it.
  std::vector<uint8_t> block(data.begin(), data.begin() + used);
  const uint32_t dir_end = count * kBankEntryBytes;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* rec = block.data() + i * kBankEntryBytes;
    const uint32_t size = Le32(LeBytes<4>({rec, kBankEntryBytes}, 12));
    // With saved_at 0x500000, a stored 0x500028 becomes offset 40. A value below saved_at wraps to
    // a large offset, which the next test then judges.
    const uint32_t offset = Le32(LeBytes<4>({rec, kBankEntryBytes}, 16)) - saved_at;
    if (offset < dir_end || uint64_t{offset} + size > used) return SpriteLoad::kDamaged;
    Put32(rec + 16, offset);
  }
  // Clearing the whole block leaves the tail beyond used zero, as after BankAlloc.
  std::memset(b.block.get(), 0, b.capacity);
  if (used) std::memcpy(b.block.get(), block.data(), used);
  b.count = count;
  b.used = used;
  return SpriteLoad::kOk;
}

SpriteLoad LoadSpriteMemory(Engine& e, const char* header_name, const char* data_name) {
  const SpriteBank& b = e.graphics.sprites.sprites;
  std::vector<uint8_t> header, data;
  bool too_long = false;
  // The header is its first 16 bytes; a file far longer is not one.
  if (!ReadUpTo(e, header_name, 4096, header, &too_long) && !too_long) return SpriteLoad::kReadFailed;
  // This stands when the header file is over 4096 bytes or under 16.
  SpriteLoad r = SpriteLoad::kDamaged;
  if (!too_long && header.size() >= kSpriteFileHeaderBytes) {
    // Tested before the read, because a bank without a block has capacity 0 and would report a
    // non-empty file as too large.
    if (!b.block) {
      r = SpriteLoad::kNoMemory;
    } else if (!ReadUpTo(e, data_name, b.capacity, data, &too_long)) {
      // too_long was still false on entering this branch, so it now speaks for the data file
      // alone.
      if (!too_long) return SpriteLoad::kReadFailed;
      r = SpriteLoad::kTooLarge;
    } else {
      r = ApplySpriteFiles(e.graphics.sprites.sprites, header, data);
    }
  }
  switch (r) {
    case SpriteLoad::kOk:
    case SpriteLoad::kReadFailed:
      break;
    case SpriteLoad::kNoMemory:
      ErrorBox(e, "sprite memory が確保されていないので、load_sprite は出来ません", kBoxOk | kBoxIconWarning);
      break;
    case SpriteLoad::kTooLarge:
      ErrorBox2(e, data_name, " が sprite memory より大きいので読み込めません", kBoxOk | kBoxIconWarning);
      break;
    case SpriteLoad::kDamaged:
      ErrorBox2(e, header_name, " の sprite data が壊れています", kBoxOk | kBoxIconWarning);
      break;
  }
  return r;
}
