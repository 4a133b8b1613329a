// Infix expressions of the assembly language to the postfix expression code
// of the script engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "asm_cursor.h"

// A use of @label whose 32-bit value is filled in once all labels are known.
struct LabelUse {
  size_t at;  // offset of the 4-byte slot in the output
  std::string name;
};

// Compiles one expression at the cursor (it stops before a ',' or the end of
// the line) and appends its code, ending in 0, to out. On failure returns
// false with err saying what was expected.
bool CompileExpr(AsmCursor& c, std::vector<uint8_t>* out, std::vector<LabelUse>* labels, std::string* err);
