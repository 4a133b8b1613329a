// Commands of the chip and sprite banks. Allocation and capture failures
// offer Retry and Cancel; Cancel stops the program.
#include "graphics/command_util.h"
#include "graphics/sprites.h"
#include "platform/host.h"
#include "runtime/error_box.h"
#include "script/command_table.h"

namespace {

// Repeats `attempt` while it fails and the player answers Retry.
template <class Attempt>
Flow Retrying(Engine& e, const char* message, Attempt attempt) {
  // The operands are read once, before this loop, so a retry repeats the same request without
  // reading the script again. The lambdas capture v by reference, which holds because they run
  // only while the command is still on the stack.
  while (!attempt()) {
    if (ErrorBox(e, message, kBoxRetryCancel | kBoxIconWarning) != kIdRetry) {
      FatalStop(e);
      return Flow::kStop;
    }
  }
  return Flow::kNext;
}

Flow CmdChipAlloc(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return Flow::kStop;
  return Retrying(e, "ChipAllocに失敗しました", [&] { return ChipAlloc(e, v[0]) != 0; });
}

Flow CmdSpriteAlloc(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return Flow::kStop;
  return Retrying(e, "SpriteAllocに失敗しました", [&] { return SpriteAlloc(e, v[0]) != 0; });
}

Flow CmdGetChip(Engine& e) {
  int32_t v[7];
  if (!ReadGfxExprs(e, v, 7)) return Flow::kStop;
  return Retrying(e, "GetChipに失敗しました",
                  [&] { return GetChip(e, v[0], v[1], v[2], v[3], v[4], v[5], v[6]) != 0; });
}

// The refresh flag is a template argument, so the loud and quiet commands share one body and each
// still gives a plain function for the table.
template <int kRefresh>
Flow CmdPutChip(Engine& e) {
  int32_t v[9];
  if (!ReadGfxExprs(e, v, 9)) return Flow::kStop;
  PutChip(e, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], kRefresh);
  return Flow::kNext;
}

template <int kRefresh>
Flow CmdChipFrame(Engine& e) {
  int32_t v[23];
  if (!ReadGfxExprs(e, v, 23)) return Flow::kStop;
  // Five operands give the window, position, columns and rows; the other 18 are nine chip and key
  // pairs, which makes 23.
  DrawChipFrame(e, v[0], v[1], v[2], v[3], v[4], v + 5, kRefresh);
  return Flow::kNext;
}

Flow CmdGetSprite08(Engine& e) {
  int32_t v[7];
  if (!ReadGfxExprs(e, v, 7)) return Flow::kStop;
  // A lack of room or a 24-bit window returns 0 after a box of its own, so the player sees that
  // box and then the Retry question. A missing window returns 1 and is not retried.
  return Retrying(e, "GetSprite08に失敗しました",
                  [&] { return GetSprite08(e, v[0], v[1], v[2], v[3], v[4], v[5], v[6]) != 0; });
}

Flow CmdGetSprite24(Engine& e) {
  int32_t v[7];
  if (!ReadGfxExprs(e, v, 7)) return Flow::kStop;
  return Retrying(e, "GetSprite24に失敗しました",
                  [&] { return GetSprite24(e, v[0], v[1], v[2], v[3], v[4], v[5], v[6]) != 0; });
}

Flow CmdPutSprite08(Engine& e) {
  int32_t v[4];
  if (!ReadGfxExprs(e, v, 4)) return Flow::kStop;
  // The sprite number comes before the window here, while the capture commands take the window
  // first.
  PutSprite08(e, v[0], v[1], v[2], v[3], 1);
  return Flow::kNext;
}

Flow CmdPutSprite24(Engine& e) {
  int32_t v[4];
  if (!ReadGfxExprs(e, v, 4)) return Flow::kStop;
  PutSprite24(e, v[0], v[1], v[2], v[3], 1);
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"chip_alloc", CmdChipAlloc},          {"get_chip", CmdGetChip},
    {"put_chip", CmdPutChip<1>},           {"sprite_alloc", CmdSpriteAlloc},
    {"get_sprite08", CmdGetSprite08},      {"put_sprite08", CmdPutSprite08},
    {"chip_frame", CmdChipFrame<1>},       {"get_sprite24", CmdGetSprite24},
    {"put_sprite24", CmdPutSprite24},      {"put_chip_quiet", CmdPutChip<0>},
    {"chip_frame_quiet", CmdChipFrame<0>},
};

}  // namespace

// The span views a table with static lifetime, so it stays valid after the return.
std::span<const CommandBinding> SpriteCommandBindings() { return kBindings; }
