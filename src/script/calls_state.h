// Loaded texts, the gosub text stack, the SocStack and the libraries.
#pragma once

#include <cstdint>

struct CallState {
  char current_script_name[260] = {};  // CurrentScriptName
};
