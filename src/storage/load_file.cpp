/*
 * Reads a whole file into memory and decodes it when the mode or its header says so. LoadFile
 * repeats LoadOnce until it is done or has failed; a Retry after damaged data starts over from
 * opening the file. The result reaches the caller's slot and loaded_size together, at the very
 * end.
 */
#include "storage/load_file.h"

#include <cstring>
#include <new>

#include "formats/lzss.h"
#include "platform/host.h"
#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "storage/file_access.h"

namespace {

constexpr int kWarnRetry = kBoxRetryCancel | kBoxIconWarning;
// No game file unpacks to more than this; a larger header is damage.
constexpr uint64_t kMaxUnpacked = 256u << 20;

// Turns a failed allocation into false, so the callers can ask the player to retry.
bool Allocate(std::vector<uint8_t>& v, size_t n) {
  try {
    v.assign(n, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

enum class Step { kDone, kFailed, kRetry };

Step LoadOnce(Engine& e, const char* name, std::vector<uint8_t>& slot, int mode) {
  uint32_t size = 0;
  if (OpenForRead(e, name, &size) != 0) {
    CloseCurrent(e);
    return Step::kFailed;
  }
  // The old contents are released first to leave room for the new, so a later failure leaves the
  // slot empty.
  slot.clear();
  slot.shrink_to_fit();
  std::vector<uint8_t> packed;
  while (!Allocate(packed, size)) {
    if (ErrorBox2(e, name, " の memory が確保できません", kWarnRetry) != kIdRetry) {
      CloseCurrent(e);
      return Step::kFailed;
    }
  }
  // An empty file has nothing to read and counts as read.
  int read = size ? ReadCurrent(e, packed.data(), size) : 1;
  CloseCurrent(e);
  if (!read) return Step::kFailed;

  uint32_t first = 0;
  if (size >= 4) std::memcpy(&first, packed.data(), 4);
  // A file of 1008 bytes whose first word is 1000 is decoded in mode 1. The size test comes first,
  // which keeps the subtraction from wrapping on a shorter file.
  bool decode = mode == 0 || (mode == 1 && size >= kLzssHeaderSize && first == size - kLzssHeaderSize);
  if (!decode) {
    slot = std::move(packed);
    e.storage.loaded_size = size;
    return Step::kDone;
  }
  // The header is checked before anything is allocated from it.
  LzssHeader h;
  bool sane = ReadLzssHeader(packed.data(), packed.size(), &h) && h.packed_length <= size - kLzssHeaderSize &&
              h.unpacked_length <= LzssMaxUnpackedLength(h.packed_length) && h.unpacked_length <= kMaxUnpacked;
  if (!sane) {
    LogWrite(e.log, LogLevel::kWarn, "load: %s has a damaged LZSS header", Cp932ToUtf8(name).c_str());
    // Retry reads the file again, since decoding the same bytes would fail the same way.
    return ErrorBox2(e, name, " が読み込めません", kWarnRetry) == kIdRetry ? Step::kRetry : Step::kFailed;
  }
  std::vector<uint8_t> out;
  while (!Allocate(out, h.unpacked_length)) {
    if (ErrorBox2(e, name, " の memory が確保できません", kWarnRetry) != kIdRetry) return Step::kFailed;
  }
  if (LzssDecode(packed.data(), packed.size(), out.data(), out.size()) != LzssStatus::kOk) {
    LogWrite(e.log, LogLevel::kWarn, "load: %s: packed stream ends early", Cp932ToUtf8(name).c_str());
    return ErrorBox2(e, name, " が読み込めません", kWarnRetry) == kIdRetry ? Step::kRetry : Step::kFailed;
  }
  slot = std::move(out);
  e.storage.loaded_size = h.unpacked_length;
  return Step::kDone;
}

}  // namespace

int LoadFile(Engine& e, const char* name, std::vector<uint8_t>& slot, int mode) {
  for (;;) {
    Step s = LoadOnce(e, name, slot, mode);
    if (s == Step::kDone) return 1;
    if (s == Step::kFailed) return 0;
  }
}
