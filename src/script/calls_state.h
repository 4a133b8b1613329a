// Loaded texts, the gosub text stack, the SocStack and the libraries.
#pragma once

#include <cstdint>

#include "platform/files/cp932_names.h"
#include "script/exec_state.h"

constexpr int kGosubLevels = 256;
constexpr int kSocStackSize = 8192;
constexpr int kLibCount = 1024;

struct GosubEntry {
  TextRef text;     // shared with the LibTable for library entries
  int32_t lib = 0;  // 1: the text belongs to the LibTable
};

// A return position whose text is not the one of its gosub level: an event
// entered in a text that is no longer (or not yet) on the gosub text stack.
struct TextReturn {
  int32_t soc_index = 0;  // the SocStack entry holding the offset
  TextRef text;
};
constexpr int kTextReturns = 64;

struct CallState {
  char current_script_name[kNameBuffer] = {};  // CurrentScriptName
  char gosub_name[kNameBuffer] = {};           // last _gosub_text / gosub_text_table file
  char lib_name[kNameBuffer] = {};             // last library file
  GosubEntry gosub[kGosubLevels];              // GosubTextStack
  int32_t level = 0;                           // TextLevel
  int32_t soc[kSocStackSize] = {};             // SocStack
  int32_t soc_top = 0;                         // SocTop
  TextRef lib[kLibCount];                      // LibTable
  TextReturn text_return[kTextReturns];
  int32_t text_return_count = 0;
};
