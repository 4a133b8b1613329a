// Where the block scans of one text ended. A scan's result depends only on
// the instruction headers, which never change once a text is loaded (the
// self-patching commands write operand bytes only), so it is kept with the
// text and dies with it. Failed scans are never kept: their faults happen
// every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ScanMemo {
  struct Slot {
    uint64_t key = 0;  // 0: empty
    uint32_t at = 0;
    uint16_t opcode = 0;
    uint16_t size = 0;
  };
  std::vector<Slot> slots;  // open addressing, a power of two long
  uint32_t used = 0;
};

// The kept end of the scan of `kind` from `pos`, or null.
const ScanMemo::Slot* FindScan(const ScanMemo& m, uint32_t pos, uint8_t kind);
void KeepScan(ScanMemo& m, uint32_t pos, uint8_t kind, uint32_t at, uint16_t opcode, uint16_t size);
