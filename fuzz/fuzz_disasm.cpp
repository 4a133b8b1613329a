// Hostile compiled scripts: the disassembler must neither crash nor read
// outside its buffers, and what it prints must assemble to the same image.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "assembler.h"
#include "disassembler.h"
#include "script/disassemble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  std::vector<uint8_t> image;
  bool packed = false;
  std::string error;
  if (!ScriptImageFromFile(file, false, &image, &packed, &error)) image = file;
  // Copies of exactly the right length, so that any overread is caught.
  std::vector<uint8_t> exact(image.begin(), image.end());
  std::string text = DisassembleImage(exact.data(), exact.size());
  std::vector<uint8_t> again;
  if (!Assemble(text, "fuzz.s4a", {}, &again, &error) || again != exact) std::abort();
  // One instruction at every offset, as the trace would ask.
  std::string line;
  for (size_t off = 0; off <= exact.size() && off < 4096; ++off)
    DisassembleInstruction(exact.data(), exact.size(), off, nullptr, &line);
  return 0;
}
