/*
 * Copies two ranges of the variable table and the running script's name into one flat image, and
 * back again. Building and applying use the same offsets, which depend on saved_count, so the
 * count must be the same at load as it was at save. SaveGame writes a fresh image through the
 * current file, and LoadGame reads one back before it applies it. The snapshot functions split
 * saving in two: one call keeps the image in StorageState, a later one writes it.
 */
#include "storage/save_game.h"

#include <bit>
#include <cstring>
#include <new>

#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "storage/file_access.h"

static_assert(std::endian::native == std::endian::little, "save images are the variables' memory, little-endian");

namespace {

constexpr int kWarnRetry = kBoxRetryCancel | kBoxIconWarning;
constexpr size_t kLowVars = 1000;
constexpr size_t kSavedBase = 2000;

// A negative count is taken as none; cast directly, it would become a huge size.
size_t SavedCount(const Engine& e) {
  return e.script.vars.saved_count > 0 ? static_cast<size_t>(e.script.vars.saved_count) : 0;
}

// The table must reach index 2000 even when nothing is saved above it, which also covers the low
// variables. A count of 50 needs 2050 entries.
bool TableHoldsSave(const Engine& e) { return e.script.vars.table.size() >= kSavedBase + SavedCount(e); }

}  // namespace

size_t SaveImageSize(const Engine& e) { return kLowVars * 4 + SavedCount(e) * 4 + kNameBuffer; }

bool BuildSaveImage(const Engine& e, std::vector<uint8_t>* out) {
  if (!TableHoldsSave(e)) return false;
  const size_t s = SavedCount(e);
  const int32_t* vars = e.script.vars.table.data();
  out->resize(SaveImageSize(e));
  std::memcpy(out->data(), vars, kLowVars * 4);
  if (s) std::memcpy(out->data() + kLowVars * 4, vars + kSavedBase, s * 4);
  std::memcpy(out->data() + kLowVars * 4 + s * 4, e.script.calls.current_script_name, kNameBuffer);
  return true;
}

// Checks no sizes itself: the table must already hold the saved range, as LoadGame makes sure
// before it reads the file.
void ApplySaveImage(Engine& e, const uint8_t* image) {
  const size_t s = SavedCount(e);
  int32_t* vars = e.script.vars.table.data();
  std::memcpy(vars, image, kLowVars * 4);
  if (s) std::memcpy(vars + kSavedBase, image + kLowVars * 4, s * 4);
  char* name = e.script.calls.current_script_name;
  std::memcpy(name, image + kLowVars * 4 + s * 4, kNameBuffer);
  name[kNameBuffer - 1] = 0;
}

int SaveGame(Engine& e, const char* name, bool ask) {
  std::vector<uint8_t> image;
  // Built before the file is opened, so a table that is too small fails without opening anything.
  if (!BuildSaveImage(e, &image)) {
    LogWrite(e.log, LogLevel::kError, "save: the variable table does not hold the saved variables");
    return 0;
  }
  if (OpenForWrite(e, name, ask) != 0) {
    CloseCurrent(e);
    return 0;
  }
  const size_t s = SavedCount(e);
  const uint8_t* p = image.data();
  int ok = WriteCurrent(e, p, kLowVars * 4, ask) &&
           WriteCurrent(e, p + kLowVars * 4, static_cast<uint32_t>(s * 4), ask) &&
           WriteCurrent(e, p + kLowVars * 4 + s * 4, kNameBuffer, ask);
  // Runs after a failed write too; success needs both results.
  int done = FinishWrite(e, ask);
  return ok && done;
}

int LoadGame(Engine& e, const char* name) {
  if (!TableHoldsSave(e)) return 0;
  const size_t need = SaveImageSize(e);
  std::vector<uint8_t> image;
  for (;;) {
    uint32_t size = 0;
    if (OpenForRead(e, name, &size) != 0) {
      CloseCurrent(e);
      return 0;
    }
    // A longer file is accepted, and only its first need bytes are read.
    if (size >= need) {
      try {
        image.assign(need, 0);
      } catch (const std::bad_alloc&) {
        CloseCurrent(e);
        return 0;
      }
      int ok = ReadCurrent(e, image.data(), static_cast<uint32_t>(need));
      CloseCurrent(e);
      if (!ok) return 0;
      break;
    }
    // A short file is no save game: nothing is replaced.
    CloseCurrent(e);
    if (ErrorBox2(e, name, " が読み込めません", kWarnRetry) != kIdRetry) return 0;
  }
  ApplySaveImage(e, image.data());
  return 1;
}

int TakeSaveSnapshot(Engine& e) {
  StorageState& s = e.storage;
  // The old snapshot goes first, so a failed attempt leaves none rather than a stale one.
  s.snapshot.clear();
  s.has_snapshot = false;
  try {
    if (!BuildSaveImage(e, &s.snapshot)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  s.has_snapshot = true;
  return 1;
}

int WriteSaveSnapshot(Engine& e, const char* name, bool ask) {
  StorageState& s = e.storage;
  while (!s.has_snapshot) {
    if (!ask || ErrorBox2(e, name, " が書き込めません", kWarnRetry) != kIdRetry) return 0;
  }
  return WriteWholeFile(e, name, s.snapshot.data(), static_cast<uint32_t>(s.snapshot.size()), ask);
}

void ResetSaveSnapshot(Engine& e) {
  e.storage.snapshot.clear();
  e.storage.snapshot.shrink_to_fit();
  e.storage.has_snapshot = false;
}
