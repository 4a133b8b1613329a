/*
 * Extracts the string table from the resources of a Windows executable held in memory, without
 * loading it. ReadPeStringTable walks the headers to the section table and the resource directory,
 * then descends three directory levels: type, string block, language. ReadDirectory lists one
 * level, and ReadBlock decodes the chosen block through RvaToOffset, since data entries hold
 * virtual addresses while directory links are offsets from the resource directory. Reads are
 * checked against the file size first, and a failed check returns false with the reason in *why.
 */
#include "runtime/pe_strings.h"

#include <vector>

#include "formats/le_reader.h"

namespace {

constexpr uint32_t kRtString = 6;
// The two counts in a directory header are 16 bits each and could add up to 131070; this bounds
// the list built from them.
constexpr int kMaxEntriesPerDirectory = 4096;

struct Image {
  ByteSpan bytes;
  bool Has(uint64_t off, uint64_t n) const { return LeFits(bytes, off, n); }
  uint16_t U16(uint64_t off) const { return Le16(bytes, off); }
  uint32_t U32(uint64_t off) const { return Le32(bytes, off); }
};

struct Section {
  uint32_t rva, vsize, raw, rawsize;
};

// The resource section: its bytes in the file and its RVA, for data entries.
struct Resources {
  Image img;
  uint64_t base = 0;   // file offset of the resource directory
  uint64_t limit = 0;  // bytes of the section from the directory on
  uint32_t rva = 0;
  std::vector<Section> sections;
};

// Maps n bytes at a virtual address to a file offset: with a section at rva 0x1000 and raw 0x400,
// 0x1234 becomes 0x634. Writes *off only on success.
bool RvaToOffset(const Resources& r, uint32_t rva, uint32_t n, uint64_t* off) {
  for (const Section& s : r.sections) {
    uint64_t span = s.vsize > s.rawsize ? s.vsize : s.rawsize;
    // Compares by subtraction, so a large rva or n cannot wrap past 32 bits.
    if (rva >= s.rva && rva - s.rva < span && uint64_t{n} <= span - (rva - s.rva)) {
      uint64_t o = uint64_t{s.raw} + (rva - s.rva);
      // The virtual size may exceed what the file holds, so matching a section is not enough.
      if (!r.img.Has(o, n)) return false;
      *off = o;
      return true;
    }
  }
  return false;
}

struct DirEntry {
  uint32_t id;
  bool named;
  bool subdir;
  uint32_t target;  // offset from the directory start
};

bool ReadDirectory(const Resources& r, uint32_t off, std::vector<DirEntry>* out, std::string* why) {
  if (!r.img.Has(r.base + off, 16) || off + uint64_t{16} > r.limit) {
    *why = "resource directory outside the section";
    return false;
  }
  // Named entries come first, then numbered ones; both kinds are 8 bytes and are read in one run.
  uint32_t named = r.img.U16(r.base + off + 12);
  uint32_t ids = r.img.U16(r.base + off + 14);
  uint32_t n = named + ids;
  if (n > kMaxEntriesPerDirectory || off + 16 + uint64_t{n} * 8 > r.limit ||
      !r.img.Has(r.base + off + 16, uint64_t{n} * 8)) {
    *why = "resource directory entries outside the section";
    return false;
  }
  out->clear();
  for (uint32_t i = 0; i < n; ++i) {
    uint64_t p = r.base + off + 16 + uint64_t{i} * 8;
    uint32_t name = r.img.U32(p), data = r.img.U32(p + 4);
    // The top bit of each word is a flag: data 0x80000028 means a subdirectory at offset 0x28. For
    // a named entry the id is really a name offset, so callers test named before using id.
    out->push_back(
        DirEntry{name & 0x7fffffffu, (name & 0x80000000u) != 0, (data & 0x80000000u) != 0, data & 0x7fffffffu});
  }
  return true;
}

// Decodes one block of 16 length-prefixed strings.
bool ReadBlock(const Resources& r, uint32_t block_id, uint32_t data_entry, PeStringTable* out, std::string* why) {
  if (data_entry + uint64_t{16} > r.limit || !r.img.Has(r.base + data_entry, 16)) {
    *why = "resource data entry outside the section";
    return false;
  }
  // The first field is an RVA, not an offset from the directory like the links that led here.
  uint32_t rva = r.img.U32(r.base + data_entry), size = r.img.U32(r.base + data_entry + 4);
  uint64_t off = 0;
  if (!RvaToOffset(r, rva, size, &off)) {
    *why = "string block outside the file";
    return false;
  }
  uint64_t p = off, end = off + size;
  for (uint32_t i = 0; i < 16; ++i) {
    if (p + 2 > end) break;  // a short block simply ends
    uint32_t len = r.img.U16(p);
    p += 2;
    // The length counts UTF-16 units, two bytes each, with no terminator.
    if (p + uint64_t{len} * 2 > end) {
      *why = "string longer than its block";
      return false;
    }
    // An empty slot still uses up its number but gets no table entry. Ids follow from the
    // position: slot 3 of block 7 is string 6 * 16 + 3 = 99.
    if (len > 0) {
      std::u16string s(len, u'\0');
      for (uint32_t k = 0; k < len; ++k) s[k] = static_cast<char16_t>(r.img.U16(p + 2 * k));
      (*out)[(block_id - 1) * 16 + i] = std::move(s);
    }
    p += uint64_t{len} * 2;
  }
  return true;
}

}  // namespace

// An executable without resources is a success with an empty table. After a failure, *out may
// still hold blocks decoded before it.
bool ReadPeStringTable(const uint8_t* data, size_t size, PeStringTable* out, std::string* why) {
  out->clear();
  Image img{ByteSpan(data, size)};
  // The size test comes first, so data is not touched for an empty input; 64 bytes also cover the
  // PE offset at 0x3c.
  if (!img.Has(0, 64) || data[0] != 'M' || data[1] != 'Z') {
    *why = "not an executable (no MZ header)";
    return false;
  }
  uint32_t pe = img.U32(0x3c);
  if (!img.Has(pe, 24) || img.U32(pe) != 0x00004550u) {
    *why = "no PE header";
    return false;
  }
  uint32_t nsections = img.U16(pe + 6);
  uint32_t opt_size = img.U16(pe + 20);
  uint64_t opt = uint64_t{pe} + 24;
  if (!img.Has(opt, opt_size) || opt_size < 2) {
    *why = "optional header outside the file";
    return false;
  }
  uint16_t magic = img.U16(opt);
  // The 64-bit header (0x20b) has wider fields, which move the directory count from 92 to 108; the
  // directories follow it directly.
  uint64_t dir_count_at = magic == 0x20b ? 108 : 92;
  uint64_t dirs_at = dir_count_at + 4;
  if (magic != 0x10b && magic != 0x20b) {
    *why = "unknown optional header";
    return false;
  }
  if (opt_size < dirs_at) {
    *why = "optional header too short";
    return false;
  }
  uint32_t ndirs = img.U32(opt + dir_count_at);
  // Resources are the third directory, index 2, hence the 16 bytes skipped below.
  if (ndirs < 3 || opt_size < dirs_at + 3 * 8) return true;  // no resource directory
  uint32_t res_rva = img.U32(opt + dirs_at + 16), res_size = img.U32(opt + dirs_at + 20);
  if (res_rva == 0 || res_size == 0) return true;

  Resources r;
  r.img = img;
  uint64_t sec = opt + opt_size;
  if (nsections > 96 || !img.Has(sec, uint64_t{nsections} * 40)) {
    *why = "section table outside the file";
    return false;
  }
  for (uint32_t i = 0; i < nsections; ++i) {
    uint64_t s = sec + uint64_t{i} * 40;
    // Section takes rva before vsize and raw before rawsize, the reverse of their order in the
    // header.
    r.sections.push_back(Section{img.U32(s + 12), img.U32(s + 8), img.U32(s + 20), img.U32(s + 16)});
  }
  if (!RvaToOffset(r, res_rva, 16, &r.base)) {
    *why = "resource directory outside the file";
    return false;
  }
  r.rva = res_rva;
  // Cannot underflow: RvaToOffset has just confirmed 16 bytes at base inside the file.
  r.limit = size - r.base;
  if (res_size < r.limit) r.limit = res_size;

  std::vector<DirEntry> types, names, langs;
  if (!ReadDirectory(r, 0, &types, why)) return false;
  for (const DirEntry& t : types) {
    if (t.named || t.id != kRtString || !t.subdir) continue;
    if (!ReadDirectory(r, t.target, &names, why)) return false;
    for (const DirEntry& n : names) {
      // ReadBlock subtracts 1 from the id, so 0 is refused; block 4096 ends at string 65535, the
      // last 16-bit id.
      if (n.named || !n.subdir || n.id == 0 || n.id > 4096) continue;
      if (!ReadDirectory(r, n.target, &langs, why)) return false;
      // The Japanese resources when there are several languages, else the first.
      const DirEntry* pick = nullptr;
      for (const DirEntry& l : langs) {
        if (l.subdir) continue;
        // The first language is taken, then replaced if 0x411 turns up later.
        if (!pick || l.id == 0x411) pick = &l;
      }
      if (pick && !ReadBlock(r, n.id, pick->target, out, why)) return false;
    }
    break;
  }
  return true;
}

std::string Utf16ToUtf8(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    // A valid pair becomes one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. An
    // unpaired half falls to the next branch and becomes U+FFFD.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+3042 splits into 4, 6 and 6 bits and comes out as E3 81 82.
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
