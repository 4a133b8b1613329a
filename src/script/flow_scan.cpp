/*
 * Walks instruction headers forward to find where a block closes. ReadHeader checks a header, Scan
 * counts nested openings and closings of one ScanKind, and ScanToMatch puts a memo kept with the
 * script text in front of Scan.
 */
#include "script/flow_scan.h"

#include <cassert>

#include "formats/le_reader.h"
#include "runtime/engine.h"
#include "script/fault.h"
#include "script/operands.h"

const ScanKind kScanWhile{{kOpWhile, kOpWhile2}, {kOpEndwhile}, "while と endwhile の対応が異常です", 0};
const ScanKind kScanDo{{kOpDo}, {kOpLoop, kOpLoop2}, "do と loop の対応が異常です", 1};
const ScanKind kScanFor{{kOpFor}, {kOpEndfor}, "for と endfor の対応が異常です", 2};
const ScanKind kScanSwitch{{kOpSwitch}, {kOpEndswitch}, "switch の nest が異常です", 3};
// One depth counter serves loops and switches alike, so a break passes whole nested blocks of
// either sort.
const ScanKind kScanBreak{{kOpSwitch, kOpWhile, kOpWhile2, kOpDo, kOpFor},
                          {kOpEndswitch, kOpEndwhile, kOpLoop, kOpLoop2, kOpEndfor},
                          "endswitch/endfor/endwhile と break の対応が異常です",
                          4};
const ScanKind kScanElse{{kOpIf, kOpIf2}, {kOpEndif}, "elseif と endif の対応が異常です", 5};

namespace {

// Opcode 0 never opens or closes a block, so it pads the lists.
bool Listed(const uint16_t (&list)[5], uint16_t op) {
  return op != 0 && (list[0] == op || list[1] == op || list[2] == op || list[3] == op || list[4] == op);
}

}  // namespace

bool ReadHeader(Engine& e, uint32_t pos, const char* error, InstrHeader* h) {
  const ExecState& x = e.script.exec;
  if (pos > x.size || x.size - pos < 4) {
    ScriptFault(e, error);
    return false;
  }
  const ByteSpan text(x.base, x.size);
  h->at = pos;
  h->opcode = Le16(text, pos);
  h->size = Le16(text, pos + 2);
  // Returned before its size is checked, so callers must test for it before using next().
  if (h->opcode == kOpEndOfText) return true;
  // The minimum of 4 also guarantees that next() moves forward; with a size of 0 a scan would
  // never end.
  if (h->size < 4 || h->size > x.size - pos) {
    ScriptFault(e, kFaultInstrSize);
    return false;
  }
  return true;
}

namespace {

bool Scan(Engine& e, uint32_t pos, const ScanKind& kind, InstrHeader* found) {
  int64_t depth = 0;
  for (;;) {
    InstrHeader h;
    if (!ReadHeader(e, pos, kind.error, &h)) return false;
    if (h.opcode == kOpEndOfText) {
      ScriptFault(e, kind.error);
      return false;
    }
    if (Listed(kind.opens, h.opcode)) {
      ++depth;
    } else if (Listed(kind.closes, h.opcode)) {
      // From a body holding while, endwhile, endwhile, depth goes 0, 1, 0, and the second endwhile
      // is the match.
      if (depth == 0) {
        *found = h;
        return true;
      }
      --depth;
    }
    pos = h.next();
  }
}

}  // namespace

bool ScanToMatch(Engine& e, uint32_t pos, const ScanKind& kind, InstrHeader* found) {
  ScriptText* text = e.script.exec.text.get();
  // The memo belongs to the text the executor reads.
  if (!text || text->bytes.data() != e.script.exec.base) return Scan(e, pos, kind, found);
  // Start position and kind id form the key, so two kinds may not share an id. A kept result stays
  // right while the headers don't change; the block commands patch only from offset 4 of the
  // closing instruction on.
  if (const ScanMemo::Slot* kept = FindScan(text->scans, pos, kind.id)) {
    *found = {kept->at, kept->opcode, kept->size};
#ifndef NDEBUG
    InstrHeader real;
    assert(Scan(e, pos, kind, &real) && real.at == found->at && real.size == found->size);
#endif
    return true;
  }
  if (!Scan(e, pos, kind, found)) return false;
  KeepScan(text->scans, pos, kind.id, found->at, found->opcode, found->size);
  return true;
}
