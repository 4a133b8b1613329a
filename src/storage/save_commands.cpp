// Save games, variable files and the registry: commands 0x02d-0x031,
// 0x035-0x03a, 0x086 and 0x087.
#include <cstring>

#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "script/expand.h"
#include "script/expression.h"
#include "script/fault.h"
#include "script/operands.h"
#include "storage/file_access.h"
#include "storage/registry.h"
#include "storage/save_game.h"

namespace {

// These buffers lie on the stack; CmdRegSetString holds two of them, 8192 bytes.
constexpr size_t kPathBuffer = 4096;

// Returns the flow value as well, so that a handler can end with one return statement.
Flow Stop(Engine& e) {
  FatalStop(e);
  return Flow::kStop;
}

void ExpandName(Engine& e, char* dst, size_t cap, const char* src) { ExpandString(e, dst, cap, src, kExpandFileName); }

// The bytes of variables from `first` to the end of the table, or null when
// first is outside it.
uint8_t* VarBytes(Engine& e, int64_t first, size_t* room) {
  // Gives the room in bytes, at four per variable: in a table of 1000, first = 990 leaves 40.
  auto& table = e.script.vars.table;
  if (first < 0 || first >= static_cast<int64_t>(table.size())) return nullptr;
  *room = (table.size() - static_cast<size_t>(first)) * 4;
  return reinterpret_cast<uint8_t*>(table.data() + first);
}

// The optional result variable: with it the command reports 0/1 and goes on.
Flow Report(Engine& e, int32_t result_var, int ok) {
  // -2 is what ReadResultVar returns when the operand is absent. Note the reversed sense: the
  // variable gets 0 for success and 1 for failure. Without a variable a failure stops the script.
  if (result_var != -2) {
    SetVar(e, result_var, ok ? 0 : 1);
    // SetVar can itself raise a fault, so the flow is decided after it.
    return Faulted(e) ? Flow::kStop : Flow::kNext;
  }
  return ok ? Flow::kNext : Stop(e);
}

// Consumes the next operand if there is one, so it has to be called after the required ones have
// been read.
int32_t ReadResultVar(Engine& e) { return HasMoreOperands(e) ? EvalVarRef(e) : -2; }

Flow CmdExistFile(Engine& e) {
  StepHeader(e);
  int32_t var = EvalVarRef(e);
  const char* name = ReadStrOperand(e);
  // One test covers all the operands read above, and it comes before their values are used.
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.storage.monitor.exist_file;
  ExpandName(e, buf, kNameBuffer, name);
  SetVar(e, var, FileExists(e, buf));
  return Flow::kNext;
}

Flow CmdSaveReg(Engine& e) {
  StepHeader(e);
  int32_t first = EvalVarRef(e);
  int32_t count = EvalExpr(e);
  const char* name = ReadStrOperand(e);
  int32_t result = ReadResultVar(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.storage.monitor.save_reg;
  ExpandName(e, buf, kNameBuffer, name);
  bool ask = result == -2;
  // The result variable decides how a bad range ends: a script fault without it, a 1 in the
  // variable with it. A negative count is caught here, ahead of the unsigned cast below.
  if (count < 0 || !VarRangeValid(e, first, count)) return ask ? ScriptFault(e, kFaultVarNumber) : Report(e, result, 0);
  // With a count of 0 nothing is to be written, so first is left out of the pointer arithmetic.
  const int32_t* vars = e.script.vars.table.data() + (count ? first : 0);
  return Report(e, result, WriteWholeFile(e, buf, vars, static_cast<uint32_t>(count) * 4, ask));
}

Flow CmdLoadReg(Engine& e) {
  StepHeader(e);
  int32_t first = EvalVarRef(e);
  const char* name = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.storage.monitor.load_reg;
  ExpandName(e, buf, kNameBuffer, name);
  // The script gives no count for loading; the room from first to the end of the table is passed
  // as the size.
  size_t room = 0;
  uint8_t* dst = VarBytes(e, first, &room);
  if (!dst) return ScriptFault(e, kFaultVarNumber);
  return ReadFileInto(e, buf, dst, room, 0, 0) ? Flow::kNext : Stop(e);
}

Flow CmdSaveGame(Engine& e) {
  StepHeader(e);
  const char* name = ReadStrOperand(e);
  int32_t result = ReadResultVar(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.storage.monitor.save_game;
  ExpandName(e, buf, kNameBuffer, name);
  return Report(e, result, SaveGame(e, buf, result == -2));
}

Flow CmdLoadGame(Engine& e) {
  StepHeader(e);
  const char* name = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.storage.monitor.load_game;
  ExpandName(e, buf, kNameBuffer, name);
  // The hook and the snapshot reset below run after a successful load; a failure stops before
  // either.
  if (!LoadGame(e, buf)) return Stop(e);
  // The runtime resets the engine and starts the saved script.
  if (e.hooks.finish_load_game) return e.hooks.finish_load_game(e) ? Flow::kNext : Flow::kStop;
  // Reached when no hook is set: the script then goes on after this command.
  ResetSaveSnapshot(e);
  return Flow::kNext;
}

Flow CmdRegSetBinary(Engine& e) {
  StepHeader(e);
  int32_t first = EvalVarRef(e);
  int32_t count = EvalExpr(e);
  const char* path = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  if (count < 0 || !VarRangeValid(e, first, count)) return ScriptFault(e, kFaultVarNumber);
  char buf[kPathBuffer];
  ExpandName(e, buf, sizeof(buf), path);
  // The count is in variables and the stored length in bytes, so 3 variables make a 12-byte value.
  const int32_t* vars = e.script.vars.table.data() + (count ? first : 0);
  return RegSetBinary(e, buf, vars, static_cast<size_t>(count) * 4) ? Flow::kNext : Stop(e);
}

Flow CmdRegSetDword(Engine& e) {
  StepHeader(e);
  const char* path = ReadStrOperand(e);
  // The variable's contents are what a script means to store.
  ExprResult r = Evaluate(e);
  if (Faulted(e)) return Flow::kStop;
  char buf[kPathBuffer];
  ExpandName(e, buf, sizeof(buf), path);
  // The cast keeps the bit pattern: -1 is stored as 0xFFFFFFFF.
  return RegSetDword(e, buf, static_cast<uint32_t>(r.value)) ? Flow::kNext : Stop(e);
}

Flow CmdRegSetString(Engine& e) {
  StepHeader(e);
  const char* path = ReadStrOperand(e);
  const char* text = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char buf[kPathBuffer], value[kPathBuffer];
  ExpandName(e, buf, sizeof(buf), path);
  // Path and text are both expanded with the file-name rule, each into a buffer of its own.
  ExpandName(e, value, sizeof(value), text);
  return RegSetString(e, buf, value) ? Flow::kNext : Stop(e);
}

Flow CmdRegGet(Engine& e) {
  StepHeader(e);
  int32_t first = EvalVarRef(e);
  const char* path = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  size_t room = 0;
  uint8_t* dst = VarBytes(e, first, &room);
  if (!dst) return ScriptFault(e, kFaultVarNumber);
  char buf[kPathBuffer];
  ExpandName(e, buf, sizeof(buf), path);
  // Raw bytes are copied whatever the value's type. A 6-byte value overwrites one variable and two
  // bytes of the next; a value larger than the room is cut at the end of the table. The null
  // length means the script is not told how much arrived.
  return RegReadValue(e, buf, dst, room, nullptr) ? Flow::kNext : Stop(e);
}

Flow CmdRegExist(Engine& e) {
  StepHeader(e);
  int32_t var = EvalVarRef(e);
  const char* path = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char buf[kPathBuffer];
  ExpandName(e, buf, sizeof(buf), path);
  // Sets 1 when the path names a key or a value and 0 when it does not, the opposite sense to the
  // result variables of the save commands. No box appears, even if the store cannot be read.
  SetVar(e, var, RegExists(e, buf));
  return Flow::kNext;
}

Flow CmdRegDelete(Engine& e) {
  StepHeader(e);
  const char* path = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char buf[kPathBuffer];
  ExpandName(e, buf, sizeof(buf), path);
  // The path may name a key, which goes with all its subkeys, or a single value. A missing one
  // shows the Retry box, and Cancel there stops the script.
  return RegDelete(e, buf) ? Flow::kNext : Stop(e);
}

Flow CmdSetSaveGame2(Engine& e) {
  StepHeader(e);
  // Takes the snapshot that CmdSaveGame2 writes out later. It has no result variable, so the
  // choice on failure is to retry or to stop.
  while (!TakeSaveSnapshot(e)) {
    if (ErrorBox(e, "SetSaveGame2に失敗しました", kBoxRetryCancel | kBoxIconWarning) != kIdRetry) return Stop(e);
  }
  return Flow::kNext;
}

Flow CmdSaveGame2(Engine& e) {
  StepHeader(e);
  const char* name = ReadStrOperand(e);
  int32_t result = ReadResultVar(e);
  if (Faulted(e)) return Flow::kStop;
  char buf[kNameBuffer];
  ExpandName(e, buf, sizeof(buf), name);
  // Writes the snapshot, not the state at this moment, so SetSaveGame2 has to come earlier in the
  // script. The last argument is true when the script gave no result variable.
  return Report(e, result, WriteSaveSnapshot(e, buf, result == -2));
}

// Ties command names to handlers; a handler left out of this list is not handed to the caller of
// SaveCommandBindings.
constexpr CommandBinding kBindings[] = {
    {"exist_file", CmdExistFile},
    {"save_reg", CmdSaveReg},
    {"load_reg", CmdLoadReg},
    {"save_game", CmdSaveGame},
    {"load_game", CmdLoadGame},
    {"reg_set_binary", CmdRegSetBinary},
    {"reg_set_dword", CmdRegSetDword},
    {"reg_set_string", CmdRegSetString},
    {"reg_get", CmdRegGet},
    {"reg_exist", CmdRegExist},
    {"reg_delete", CmdRegDelete},
    {"SetSaveGame2", CmdSetSaveGame2},
    {"save_game2", CmdSaveGame2},
};

}  // namespace

// The span points at an array with static storage, so it stays valid for the whole run.
std::span<const CommandBinding> SaveCommandBindings() { return kBindings; }
