/*
 * Copies an archive member to a disk file, as stored or LZSS-decoded. CopyMemberToFile finds the
 * member, opens the destination as the engine's current file, has WriteMember fill it from the
 * archive's handle and commits with FinishWrite. Time and read-only state follow after the commit,
 * by name, on the file that is then in place.
 */
#include "storage/member_copy.h"

#include <algorithm>
#include <new>
#include <vector>

#include "formats/fat_time.h"
#include "formats/lzss.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "storage/archive.h"
#include "storage/file_access.h"
#include "storage/file_times.h"

namespace {

constexpr uint32_t kCopyBuffer = 1u << 20;
// No member unpacks to more than this; a larger header is damage.
constexpr uint64_t kMaxUnpacked = 256u << 20;

bool Allocate(std::vector<uint8_t>& v, size_t n) {
  try {
    v.assign(n, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The highest DOS attribute bit of the member that is set, as the Part's
// order ranks them; only read-only means anything on this disk.
int MemberAttribute(uint16_t attributes) {
  // The first match wins, so 0x21 gives 0x20 and the copy is not read-only; an attribute of
  // exactly 0x01 gives 0x01.
  for (int bit : {0x20, 0x10, 0x04, 0x02, 0x01})
    if (attributes & bit) return bit;
  return 0;
}

bool WriteMember(Engine& e, int index, int out, bool decode) {
  DiskFileSystem& fs = Files(e);
  const ArchiveEntry& entry = e.storage.archive.index.entries[static_cast<size_t>(index)];
  int in = e.storage.archive.handle;
  // The archive's handle is shared, so its position must be set before each copy.
  if (!fs.Seek(in, entry.offset)) return false;
  if (!decode) {
    std::vector<uint8_t> buf;
    // The buffer is no larger than the member needs. A member of 2.5 MiB goes through a 1 MiB
    // buffer in three rounds: 1, 1 and 0.5 MiB.
    if (!Allocate(buf, std::min(entry.length, kCopyBuffer))) return false;
    for (uint32_t left = entry.length; left > 0;) {
      uint32_t n = std::min(left, kCopyBuffer);
      if (!fs.Read(in, buf.data(), n) || !fs.Write(out, buf.data(), n)) return false;
      left -= n;
    }
    return true;
  }
  std::vector<uint8_t> packed;
  if (!Allocate(packed, entry.length) || (entry.length && !fs.Read(in, packed.data(), entry.length))) return false;
  LzssHeader h;
  bool lzss = ReadLzssHeader(packed.data(), packed.size(), &h) && h.packed_length == entry.length - kLzssHeaderSize;
  // A member without a matching LZSS header is written as stored, even when decoding was asked
  // for.
  if (!lzss) return packed.empty() || fs.Write(out, packed.data(), packed.size());
  if (h.unpacked_length > LzssMaxUnpackedLength(h.packed_length) || h.unpacked_length > kMaxUnpacked) return false;
  std::vector<uint8_t> plain;
  while (!Allocate(plain, h.unpacked_length)) {
    if (ErrorBox2(e, e.storage.current.name, " の memory が確保できません", kBoxRetryCancel | kBoxIconWarning) !=
        kIdRetry)
      return false;
  }
  if (LzssDecode(packed.data(), packed.size(), plain.data(), plain.size()) != LzssStatus::kOk) return false;
  return plain.empty() || fs.Write(out, plain.data(), plain.size());
}

}  // namespace

int CopyMemberToFile(Engine& e, const char* member, const char* dest, bool decode) {
  int index = FindArchiveEntry(e, member);
  if (index < 0) return 0;
  if (OpenForWrite(e, dest, false) != 0) {
    CloseCurrent(e);
    return 0;
  }
  DiskFileSystem& fs = Files(e);
  CurrentFile& c = e.storage.current;
  int out = c.handle;
  if (!WriteMember(e, index, out, decode)) {
    // Marking the write as failed makes FinishWrite drop the partial file and keep the old one.
    c.write_failed = true;
    FinishWrite(e, false);
    return 0;
  }
  if (!FinishWrite(e, false)) return 0;
  const ArchiveIndex& a = e.storage.archive.index;
  // Without a tag table the file keeps the time it was written.
  if (!a.tags.empty()) {
    uint16_t attributes =
        static_cast<size_t>(index) < a.tags.size() ? a.tags[static_cast<size_t>(index)].attributes : 0;
    char created[kNameBuffer];
    // Rebuilds the name the file was created under, because `dest` may lack its directory.
    if (CreatedName(e, dest, created)) {
      SetLocalWriteTime(e, created, MemberTime(e, index));
      fs.SetReadOnly(created, MemberAttribute(attributes) == 0x01);
    }
  }
  return 1;
}
