// The VarTable: allocation, the engine-setting defaults, the byte view and
// string variables located through ArrayBase.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/vars_state.h"

struct Engine;

// The largest table we allocate: far beyond any game, small enough that a
// damaged setting cannot ask for gigabytes.
constexpr int64_t kMaxVarCount = int64_t{1} << 24;

// Allocates 2000 + saved + extra variables, all 0, then stores the defaults
// of 1000-1024. A failure offers Retry and Cancel ("メモリーが確保できません");
// returns 1, or 0 after Cancel. Negative counts count as 0.
int AllocateVarTable(Engine& e, int32_t saved, int32_t extra);
void StoreVarDefaults(VarState& v);
// Releases the table (shutdown).
void FreeVarTable(VarState& v);
// ArrayBase[k] = 7000 + 64k for every k.
void ResetArrayBase(VarState& v);

inline int64_t VarCount(const VarState& v) { return static_cast<int64_t>(v.table.size()); }

// The table as bytes: variable n is bytes 4n .. 4n + 3, low byte first.
uint8_t* VarBytes(VarState& v);
int64_t VarByteCount(const VarState& v);

// The byte index of byte `offset` of string variable sv (ArrayBase[sv]),
// or -1 when sv is not an ArrayBase entry or the byte is outside the table.
int64_t StringVarByte(const VarState& v, int64_t sv, int64_t offset);
