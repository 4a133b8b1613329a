#include "disassembler.h"

#include <cstdio>
#include <set>

#include "formats/le_reader.h"
#include "formats/lzss.h"
#include "script/disassemble.h"

namespace {

constexpr size_t kBytesPerLine = 16;
constexpr uint32_t kMaxUnpacked = 64u << 20;  // far beyond any script; refuses absurd headers

std::string LabelName(uint32_t offset) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "L_%04x", offset);
  return buf;
}

// Block structure for indentation: +1 opens, -1 closes, 0 stands one level
// out (else, case, ...), anything else leaves the depth.
int BlockRole(uint16_t opcode) {
  switch (opcode) {
    case 0x21d:
    case 0x222:
    case 0x223:
    case 0x225:
    case 0x228:
    case 0x229:
    case 0x22e:
      return 1;  // switch while do if for
    case 0x21e:
    case 0x224:
    case 0x226:
    case 0x227:
    case 0x22d:
    case 0x22f:
      return -1;  // endswitch endwhile loop endif endfor
    case 0x21f:
    case 0x220:
    case 0x22a:
    case 0x22b:
    case 0x22c:
      return 0;  // case default else elseif
  }
  return 2;
}

bool EndsWithEndOfText(const uint8_t* p, size_t n) {
  return n >= 4 && p[n - 4] == 0x01 && p[n - 3] == 0x00 && p[n - 2] == 0x04 && p[n - 1] == 0x00;
}

}  // namespace

std::string DisassembleImage(const uint8_t* image, size_t size, const DisassembleOptions& options) {
  // Pass 1: instruction starts and the offsets that operands name.
  std::set<uint32_t> starts, wanted;
  OffsetNamer collect = [&](uint32_t off) {
    wanted.insert(off);
    return std::string();
  };
  size_t pos = 0;
  std::string line;
  while (pos < size) {
    size_t n = DisassembleInstruction(image, size, pos, &collect, &line);
    if (!n) break;
    starts.insert(static_cast<uint32_t>(pos));
    pos += n;
  }
  size_t clean_end = pos;  // where whole instructions stop
  // The final end_of_text is the one the assembler appends.
  bool implied_end =
      clean_end == size && EndsWithEndOfText(image, size) && starts.count(static_cast<uint32_t>(size - 4));
  size_t body_end = implied_end ? size - 4 : clean_end;
  // A target 4 bytes into an instruction is the data after its header (the
  // file names of gosub_text_table): it is written @label+4.
  std::set<uint32_t> labels, data;
  for (uint32_t off : wanted) {
    if (starts.count(off) || (implied_end && off == body_end))
      labels.insert(off);
    else if (off >= 4 && starts.count(off - 4) && off - 4 < body_end)
      data.insert(off - 4);
  }
  labels.insert(data.begin(), data.end());

  // Pass 2: the text.
  OffsetNamer name = [&](uint32_t off) {
    if (labels.count(off)) return LabelName(off);
    if (off >= 4 && data.count(off - 4)) return LabelName(off - 4) + "+4";
    return std::string();
  };
  std::string out;
  if (!implied_end) out += ".no_end\n";
  pos = 0;
  int depth = 0;
  while (pos < body_end) {
    if (labels.count(static_cast<uint32_t>(pos))) out += LabelName(static_cast<uint32_t>(pos)) + ":\n";
    size_t n = DisassembleInstruction(image, size, pos, &name, &line);
    int role = BlockRole(Le16({image, size}, pos));
    if (role == -1 && depth > 0) --depth;
    int indent = role == 0 && depth > 0 ? depth - 1 : depth;
    out += std::string(2 + 2 * static_cast<size_t>(indent < 16 ? indent : 16), ' ') + line;
    if (options.offsets) {
      char buf[24];
      std::snprintf(buf, sizeof buf, "  ; %04zx", pos);
      out += buf;
    }
    out += "\n";
    if (role == 1) ++depth;
    pos += n;
  }
  if (implied_end && labels.count(static_cast<uint32_t>(body_end)))
    out += LabelName(static_cast<uint32_t>(body_end)) + ":\n";
  // Bytes after the last whole instruction.
  for (size_t i = clean_end; i < size; i += kBytesPerLine) {
    out += "  .bytes";
    for (size_t k = i; k < size && k < i + kBytesPerLine; ++k) {
      char buf[8];
      std::snprintf(buf, sizeof buf, " %02x", image[k]);
      out += buf;
    }
    out += "\n";
  }
  return out;
}

bool ScriptImageFromFile(const std::vector<uint8_t>& file, bool force_raw, std::vector<uint8_t>* image, bool* packed,
                         std::string* error) {
  *packed = false;
  LzssHeader h;
  if (!force_raw && IsLzssMember(file.data(), file.size()) && ReadLzssHeader(file.data(), file.size(), &h)) {
    if (h.unpacked_length > kMaxUnpacked || h.unpacked_length > LzssMaxUnpackedLength(h.packed_length)) {
      *error = "LZSS header claims " + std::to_string(h.unpacked_length) + " unpacked bytes";
      return false;
    }
    image->assign(h.unpacked_length, 0);
    if (LzssDecode(file.data(), file.size(), image->data(), image->size()) != LzssStatus::kOk) {
      *error = "the LZSS stream ends before its unpacked length";
      return false;
    }
    *packed = true;
    return true;
  }
  *image = file;
  return true;
}
