#include "script/variables.h"

#include <new>

#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"

namespace {

// Defaults of the engine settings 1000-1024.
constexpr int32_t kSettingDefaults[25] = {
    256, 0,   0xFFFFFF, 256, 8,        // palette level, low and high colour, fade target, fade step
    255, 0,   0,        3,             // selection: normal
    252, 253, 251,      7,             // selection: highlighted
    252, 253, 255,      7,             // selection: pressed
    255, 0,   0,        3,   0, 0, 0,  // text colour, shadow, background, decoration, spacings, speed
    0,                                 // transition wait
};

bool TryAllocate(VarState& v, int64_t count) {
  if (count > kMaxVarCount) return false;
  try {
    v.table.assign(static_cast<size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

void StoreVarDefaults(VarState& v) {
  if (v.table.size() < 1025) return;
  for (int i = 0; i < 25; ++i) v.table[1000 + i] = kSettingDefaults[i];
}

void ResetArrayBase(VarState& v) { v.array_base = DefaultArrayBase(); }

int AllocateVarTable(Engine& e, int32_t saved, int32_t extra) {
  VarState& v = e.script.vars;
  // A negative count would shrink the table below the engine settings.
  v.saved_count = saved < 0 ? 0 : saved;
  v.extra_count = extra < 0 ? 0 : extra;
  int64_t count = 2000 + int64_t{v.saved_count} + v.extra_count;
  while (!TryAllocate(v, count)) {
    int answer = SystemBox(e, "メモリーが確保できません", GameCaption(e), kBoxRetryCancel | kBoxIconWarning);
    if (answer != kIdRetry) return 0;
  }
  StoreVarDefaults(v);
  return 1;
}

void FreeVarTable(VarState& v) {
  v.table.clear();
  v.table.shrink_to_fit();
}

uint8_t* VarBytes(VarState& v) { return reinterpret_cast<uint8_t*>(v.table.data()); }

int64_t VarByteCount(const VarState& v) { return VarCount(v) * 4; }

int64_t StringVarByte(const VarState& v, int64_t sv, int64_t offset) {
  if (sv < 0 || sv >= kArrayBaseEntries) return -1;
  int64_t at = int64_t{v.array_base[static_cast<size_t>(sv)]} * 4 + offset;
  if (at < 0 || at >= VarByteCount(v)) return -1;
  return at;
}
