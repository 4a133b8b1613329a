// Commands of the animation slots. A slot above 31 stops the program; a
// negative one does nothing.
#include "graphics/anime.h"
#include "graphics/command_util.h"
#include "platform/logger.h"
#include "script/command_table.h"

namespace {

// The commands turn away numbers that are too high before they use this, so null means a negative
// slot to them.
AnimeSlot* Slot(Engine& e, int32_t n) { return n >= 0 && n < kAnimeSlots ? &e.graphics.anime.slots[n] : nullptr; }

// A value of -1 leaves its field as it is, so a script can change the state, cursor or wait alone.
// The operands are read even for a negative slot.
Flow CmdAnime(Engine& e) {
  int32_t v[4];
  if (!ReadGfxExprs(e, v, 4)) return Flow::kStop;
  if (v[0] >= kAnimeSlots) return ScriptFault(e, "anime 番号が高すぎますす (_anime)");
  AnimeSlot* s = Slot(e, v[0]);
  if (!s) return Flow::kNext;
  if (v[1] != -1) s->state = v[1];
  if (v[2] != -1) s->cursor = v[2];  // checked when the slot runs
  if (v[3] != -1) s->wait_ticks = v[3];
  return Flow::kNext;
}

// The first value gives bit 11, the last bit 0; each is ORed in whole, so
// values other than 0 and 1 spill into the bits above.
Flow CmdSetAnimeValue(Engine& e) {
  // v[0] is the slot; v[1] to v[12] stand for phases 11 down to 0, the order in which AnimeTick
  // passes through them.
  int32_t v[13];
  if (!ReadGfxExprs(e, v, 13)) return Flow::kStop;
  if (v[0] >= kAnimeSlots) return ScriptFault(e, "anime 番号が高すぎますす (_set_anime_value)");
  AnimeSlot* s = Slot(e, v[0]);
  if (!s) return Flow::kNext;
  uint32_t mask = 0;
  for (int i = 1; i <= 12; ++i) mask = (mask << 1) | static_cast<uint32_t>(v[i]);
  s->phase_mask = static_cast<int32_t>(mask);
  return Flow::kNext;
}

// Takes as many words as the command carries. Each one is evaluated even when it has nowhere to
// go, so the whole operand list is consumed.
Flow CmdSetAnimeData(Engine& e) {
  int32_t v[2];
  if (!ReadGfxExprs(e, v, 2)) return Flow::kStop;
  if (v[0] >= kAnimeSlots) return ScriptFault(e, "anime 番号が高すぎますす (_set_anime_data)");
  if (v[1] > kAnimeWords - 1) return ScriptFault(e, "anime data が多すぎます (_set_anime_dataa)");
  AnimeSlot* s = Slot(e, v[0]);
  // A negative start is counted up from: at -2, two words are dropped and the third lands in
  // data[0].
  int64_t at = v[1];
  bool dropped = false;
  while (HasMoreOperands(e)) {
    int32_t w = EvalExpr(e);
    if (Faulted(e)) return Flow::kStop;
    if (s && at >= 0 && at < kAnimeWords) {
      s->data[at] = w;
    } else {
      dropped = true;
    }
    ++at;
  }
  AnimeState& a = e.graphics.anime;
  if (dropped && !a.overflow_logged) {
    LogWrite(e.log, LogLevel::kWarn, "_set_anime_data: words outside slot %d's 2048 were dropped", v[0]);
    a.overflow_logged = true;
  }
  return Flow::kNext;
}

Flow CmdSetAnimeMax(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return Flow::kStop;
  if (v[0] == 0 || v[0] > kAnimeSlots) return ScriptFault(e, "anime 番号が高すぎますす (_set_anime_max)");
  // Stored as one less, so 5 makes AnimeTick visit slots 0 to 3. A negative value gets past the
  // test above, and AnimeTick then visits slot 0 alone.
  e.graphics.anime.slots_run = v[0] - 1;
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"_anime", CmdAnime},
    {"_set_anime_value", CmdSetAnimeValue},
    {"_set_anime_data", CmdSetAnimeData},
    {"_set_anime_max", CmdSetAnimeMax},
};

}  // namespace

std::span<const CommandBinding> AnimeCommandBindings() { return kBindings; }
