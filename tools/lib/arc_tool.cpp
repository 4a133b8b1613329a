/*
 * Carries out the tool's subcommands: listing or extracting an existing archive, or packing host
 * files into a new one. Reading goes through one OpenArc, whose index is parsed from a trailer or
 * from a separate list file and whose descriptor then serves the reads of single members. Packing
 * runs the other way: the inputs are loaded, named and tagged in memory, the archive is built
 * whole, and only then is an output file written. Helpers report failure as false plus a reason,
 * which the subcommand prints. The exit status is 0 for success, 1 for a failed operation and 2
 * for wrong usage.
 */
#include "arc_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <filesystem>
#include <set>

#include "archive_writer.h"
#include "formats/archive_format.h"
#include "formats/le_reader.h"
#include "formats/lzss.h"
#include "host_files.h"
#include "lzss_pack.h"
#include "platform/text_codec.h"

namespace {

// Goes to the output stream when help is asked for, and to the error stream with status 2 when the
// arguments are wrong.
constexpr char kUsage[] =
    "usage:\n"
    "  qelbo-arc list ARCHIVE                    appended form (found by its trailer)\n"
    "  qelbo-arc list DATA LST [TAG]             list form\n"
    "  qelbo-arc extract [--decode] ARCHIVE DIR\n"
    "  qelbo-arc extract [--decode] DATA LST [TAG] DIR\n"
    "  qelbo-arc pack [--lzss] --list DATA LST [--tag TAG] FILE...\n"
    "  qelbo-arc pack [--lzss] --append CARRIER OUT FILE...\n"
    "\n"
    "  --decode  write LZSS members unpacked\n"
    "  --lzss    store every file as an LZSS member\n"
    "Member names are the files' names in code page 932, at most 13 bytes.\n";

// An archive opened for reading: the data file and its parsed index.
struct OpenArc {
  // -1 means no file is held. The destructor closes any other value, so early returns release the
  // descriptor; a copy would close it twice, so an OpenArc is passed by pointer or reference.
  int fd = -1;
  uint64_t size = 0;
  ArchiveIndex index;
  ~OpenArc() {
    if (fd >= 0) close(fd);
  }
};

// Fills all n bytes or fails. pread may deliver fewer bytes than asked, so pointer and offset
// advance by what came; the end of the file before n bytes counts as failure, and n of 0 succeeds
// without a read. The descriptor's own position is neither used nor moved.
bool ReadAt(int fd, uint64_t offset, void* dst, size_t n) {
  auto* p = static_cast<uint8_t*>(dst);
  while (n > 0) {
    ssize_t r = pread(fd, p, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

// The descriptor is stored in arc at once, so its destructor closes the file even when a later
// check here fails.
bool OpenData(const std::string& path, OpenArc* arc, std::string* why) {
  arc->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (arc->fd < 0 || fstat(arc->fd, &st) != 0) {
    *why = path + ": cannot open (" + std::strerror(errno) + ")";
    return false;
  }
  // st_size gives the length of the content only for a regular file, and the parsers take it as
  // the extent of the data.
  if (!S_ISREG(st.st_mode)) {
    *why = path + ": not a regular file";
    return false;
  }
  arc->size = static_cast<uint64_t>(st.st_size);
  return true;
}

// paths: ARCHIVE, or DATA LST [TAG].
bool OpenArchivePaths(const std::vector<std::string>& paths, OpenArc* arc, std::string* why) {
  // paths needs at least one element; the argument counts checked in RunArcTool ensure it.
  if (!OpenData(paths[0], arc, why)) return false;
  if (paths.size() == 1) {
    int fd = arc->fd;
    std::string detail;
    // The parser fetches what it needs through this callback, so the data file is not loaded
    // whole.
    if (!ParseArchiveAppended(
            arc->size, [fd](uint64_t off, void* dst, size_t n) { return ReadAt(fd, off, dst, n); }, &arc->index,
            &detail)) {
      *why = paths[0] + ": " + detail + " (for the list form give DATA LST [TAG])";
      return false;
    }
    return true;
  }
  std::vector<uint8_t> list, tags;
  if (!ReadHostFile(paths[1], &list, why)) return false;
  if (paths.size() > 2 && !ReadHostFile(paths[2], &tags, why)) return false;
  std::string detail;
  if (!ParseArchiveList(list.data(), list.size(), paths.size() > 2 ? tags.data() : nullptr, tags.size(), arc->size,
                        &arc->index, &detail)) {
    *why = paths[1] + ": " + detail;
    return false;
  }
  // A tag file given but empty still means "tags present".
  if (paths.size() > 2 && arc->index.tags.size() != arc->index.entries.size())
    arc->index.tags.assign(arc->index.entries.size(), TagEntry{});
  return true;
}

// Each bit replaces one dash at a fixed position: 0x21 has bits 0x01 and 0x20 set and gives
// "R---A".
std::string AttributeText(uint16_t a) {
  std::string s = "-----";
  if (a & 0x01) s[0] = 'R';
  if (a & 0x02) s[1] = 'H';
  if (a & 0x04) s[2] = 'S';
  if (a & 0x10) s[3] = 'D';
  if (a & 0x20) s[4] = 'A';
  return s;
}

// Unpacks the bit fields without checking them, so a zero date prints as 1980-00-00. For example
// 0x5A6F holds 45, 3 and 15, which is 2025-03-15. Seconds are stored halved, hence the doubling.
std::string DateText(const TagEntry& t) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%04d-%02d-%02d %02d:%02d:%02d", 1980 + (t.date >> 9), (t.date >> 5) & 15,
                t.date & 31, t.time >> 11, (t.time >> 5) & 63, (t.time & 31) * 2);
  return buf;
}

// Tests only the first four bytes, so a listing need not load whole members: as a little-endian
// number they must equal the member's length less the header. A member shorter than the header, or
// one that cannot be read, counts as not LZSS.
bool MemberIsLzss(const OpenArc& arc, const ArchiveEntry& e) {
  uint8_t head[4];
  if (e.length < kLzssHeaderSize || !ReadAt(arc.fd, e.offset, head, 4)) return false;
  return Le32(head, 0) == e.length - kLzssHeaderSize;
}

int List(const std::vector<std::string>& paths, FILE* out, FILE* err) {
  OpenArc arc;
  std::string why;
  if (!OpenArchivePaths(paths, &arc, &why)) {
    std::fprintf(err, "qelbo-arc: %s\n", why.c_str());
    return 1;
  }
  std::fprintf(out, "%-14s %10s %10s  %-19s  %-5s  %s\n", "name", "offset", "length", "date", "attr", "lzss");
  for (size_t k = 0; k < arc.index.entries.size(); ++k) {
    const ArchiveEntry& e = arc.index.entries[k];
    // Without a tag table tags is empty, so no k passes and both columns show "-".
    bool tagged = k < arc.index.tags.size();
    std::string date = tagged ? DateText(arc.index.tags[k]) : "-";
    std::string attr = tagged ? AttributeText(arc.index.tags[k].attributes) : "-";
    // Padded by columns, not UTF-8 bytes: a code page 932 name takes one
    // column a byte (double-byte characters are full width).
    int pad = 14 - static_cast<int>(std::strlen(e.name));
    std::fprintf(out, "%s%*s %10" PRIu32 " %10" PRIu32 "  %-19s  %-5s  %s\n", Cp932ToUtf8(e.name).c_str(),
                 pad > 0 ? pad : 0, "", e.offset, e.length, date.c_str(), attr.c_str(),
                 MemberIsLzss(arc, e) ? "lzss" : "-");
  }
  std::fprintf(out, "%zu members\n", arc.index.entries.size());
  return 0;
}

// Reads the member whole, unpacks it if asked, and only then opens the target, so a damaged member
// neither creates a file nor truncates an old one. tag may be null, which leaves the file with its
// time of writing.
bool WriteMember(const OpenArc& arc, const ArchiveEntry& e, const TagEntry* tag, bool decode,
                 const std::filesystem::path& path, std::string* why) {
  std::vector<uint8_t> data(e.length);
  if (!ReadAt(arc.fd, e.offset, data.data(), data.size())) {
    *why = "cannot read the member";
    return false;
  }
  if (decode && IsLzssMember(data.data(), data.size())) {
    LzssHeader h;
    ReadLzssHeader(data.data(), data.size(), &h);
    // The unpacked length comes from the archive itself. It is held against the most the packed
    // stream could yield before a buffer of that size is allocated.
    if (h.unpacked_length > LzssMaxUnpackedLength(h.packed_length)) {
      *why = "damaged LZSS member (claims more output than its stream can give)";
      return false;
    }
    std::vector<uint8_t> plain(h.unpacked_length);
    if (LzssDecode(data.data(), data.size(), plain.data(), plain.size()) != LzssStatus::kOk) {
      *why = "damaged LZSS member (the stream ends early)";
      return false;
    }
    data = std::move(plain);
  }
  // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link, so the data
  // cannot land in the link's target.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = std::string("cannot create (") + std::strerror(errno) + ")";
    return false;
  }
  size_t put = 0;
  while (put < data.size()) {
    ssize_t w = write(fd, data.data() + put, data.size() - put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      *why = std::string("cannot write (") + std::strerror(errno) + ")";
      close(fd);
      return false;
    }
    put += static_cast<size_t>(w);
  }
  // The time is set after the last write, since writing would move it again. An invalid FAT date
  // gives -1 and is passed over, and a failing futimens does not fail the member.
  if (tag != nullptr) {
    int64_t t = FromFatDateTime(tag->date, tag->time);
    if (t >= 0) {
      struct timespec times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
      futimens(fd, times);
    }
  }
  // Some file systems report a write error only at close, so its result decides too.
  if (close(fd) != 0) {
    *why = std::string("cannot write (") + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

// One bad member does not stop the run: it is reported, the status becomes 1 and the loop goes on.
// Only an unreadable archive or a missing folder ends it early.
int Extract(const std::vector<std::string>& paths, const std::string& dir, bool decode, FILE* out, FILE* err) {
  OpenArc arc;
  std::string why;
  if (!OpenArchivePaths(paths, &arc, &why)) {
    std::fprintf(err, "qelbo-arc: %s\n", why.c_str());
    return 1;
  }
  std::error_code ec;
  // The error code is not looked at; the is_directory test below decides, so a folder that already
  // exists is accepted.
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    std::fprintf(err, "qelbo-arc: %s: cannot create the folder\n", dir.c_str());
    return 1;
  }
  int status = 0;
  std::set<std::string> written;
  for (size_t k = 0; k < arc.index.entries.size(); ++k) {
    const ArchiveEntry& e = arc.index.entries[k];
    std::string name;
    if (!MemberFileName(e.name, &name, &why)) {
      std::fprintf(err, "qelbo-arc: member %zu refused: %s\n", k, why.c_str());
      status = 1;
      continue;
    }
    // Lookup by name yields one index per name. A member that the lookup does not lead to is
    // skipped, and this leaves the status at 0.
    if (FindArchiveEntry(arc.index, e.name) != static_cast<int>(k)) {
      std::fprintf(err, "qelbo-arc: %s: skipped, an earlier member has the same name\n", name.c_str());
      continue;
    }
    // Names that differ for the lookup can still become the same UTF-8 text. Without this check
    // the second would overwrite the first.
    if (!written.insert(name).second) {
      std::fprintf(err, "qelbo-arc: %s: refused, another member is written under this name\n", name.c_str());
      status = 1;
      continue;
    }
    const TagEntry* tag = k < arc.index.tags.size() ? &arc.index.tags[k] : nullptr;
    if (!WriteMember(arc, e, tag, decode, std::filesystem::path(dir) / name, &why)) {
      std::fprintf(err, "qelbo-arc: %s: %s\n", name.c_str(), why.c_str());
      status = 1;
      continue;
    }
    std::fprintf(out, "%s\n", name.c_str());
  }
  return status;
}

// Turns host files into members in the order given. It stops at the first failure, and the names
// are checked together at the end because duplicates show only across the whole set.
bool LoadSources(const std::vector<std::string>& files, bool lzss, std::vector<ArchiveMemberSource>* out,
                 std::string* why) {
  for (const std::string& f : files) {
    ArchiveMemberSource m;
    std::string base = std::filesystem::path(f).filename().string();
    m.name = Utf8ToCp932(base);
    // The round trip shows a loss: if converting back does not give the same text, some character
    // has no code page form.
    if (Cp932ToUtf8(m.name) != base) {
      *why = f + ": the name has no code page 932 form";
      return false;
    }
    if (!ReadHostFile(f, &m.data, why)) return false;
    if (lzss) {
      m.data = LzssPack(m.data.data(), m.data.size());
      // An empty result from the packer is taken as its sign of failure.
      if (m.data.empty()) {
        *why = f + ": too large for an LZSS member";
        return false;
      }
    }
    struct stat st;
    if (stat(f.c_str(), &st) != 0) {
      *why = f + ": cannot read its times";
      return false;
    }
    // 0x20 is the archive attribute, set on every packed file; 0x01, read-only, is added when the
    // owner has no write permission.
    m.tag.attributes = 0x20;
    if ((st.st_mode & S_IWUSR) == 0) m.tag.attributes |= 0x01;
    ToFatDateTime(static_cast<int64_t>(st.st_mtime), &m.tag.date, &m.tag.time);
    out->push_back(std::move(m));
  }
  return CheckArchiveMemberNames(*out, why);
}

// The options are positional: --lzss may come only first, then the mode, then its paths, and
// whatever remains is taken as input files.
int Pack(const std::vector<std::string>& args, FILE* out, FILE* err) {
  bool lzss = false;
  size_t a = 0;
  if (a < args.size() && args[a] == "--lzss") {
    lzss = true;
    ++a;
  }
  if (a >= args.size()) {
    std::fputs(kUsage, err);
    return 2;
  }
  std::string mode = args[a++];
  std::string why;
  std::vector<ArchiveMemberSource> members;
  if (mode == "--list") {
    if (args.size() - a < 2) {
      std::fputs(kUsage, err);
      return 2;
    }
    std::string data_path = args[a++], list_path = args[a++], tag_path;
    // --tag counts only directly after the list path and with an argument behind it; otherwise it
    // is treated as a file name.
    if (a + 1 < args.size() && args[a] == "--tag") {
      tag_path = args[a + 1];
      a += 2;
    }
    std::vector<std::string> files(args.begin() + static_cast<long>(a), args.end());
    ArchiveListImages img;
    // The || chain fixes the order: load, build, then write data, list and tags. A failure in
    // loading or building therefore leaves the output paths untouched.
    if (!LoadSources(files, lzss, &members, &why) || !BuildArchiveList(members, &img, &why) ||
        !WriteHostFile(data_path, img.data, &why) || !WriteHostFile(list_path, img.list, &why) ||
        (!tag_path.empty() && !WriteHostFile(tag_path, img.tags, &why))) {
      std::fprintf(err, "qelbo-arc: %s\n", why.c_str());
      return 1;
    }
    std::fprintf(out, "%zu members, %zu bytes of data\n", members.size(), img.data.size());
    return 0;
  }
  if (mode == "--append") {
    if (args.size() - a < 2) {
      std::fputs(kUsage, err);
      return 2;
    }
    std::string carrier_path = args[a++], out_path = args[a++];
    std::vector<std::string> files(args.begin() + static_cast<long>(a), args.end());
    std::vector<uint8_t> carrier, file;
    struct stat st;
    // stat supplies the carrier's permission bits, which the output file is given, so an
    // executable carrier yields an executable result.
    if (!ReadHostFile(carrier_path, &carrier, &why) || stat(carrier_path.c_str(), &st) != 0 ||
        !LoadSources(files, lzss, &members, &why) || !BuildArchiveAppended(carrier, members, &file, &why) ||
        !WriteHostFile(out_path, file, &why, st.st_mode & 0777)) {
      std::fprintf(err, "qelbo-arc: %s\n", why.c_str());
      return 1;
    }
    std::fprintf(out, "%zu members, base %zu, %zu bytes\n", members.size(), carrier.size(), file.size());
    return 0;
  }
  std::fputs(kUsage, err);
  return 2;
}

}  // namespace

// The name need not end in NUL: strnlen stops at the field's size. utf8 is written only on
// success.
bool MemberFileName(const char* cp932, std::string* utf8, std::string* why) {
  size_t len = strnlen(cp932, kArchiveNameSize);
  if (len == 0) {
    *why = "empty name";
    return false;
  }
  for (size_t i = 0; i < len; ++i) {
    uint8_t c = static_cast<uint8_t>(cp932[i]);
    // A double-byte character is stepped over as a pair, since its second byte may be 0x5C: the
    // bytes 0x83 0x5C are one character, not a backslash. A lead byte at the very end has no
    // partner and is tested as a single byte.
    if (IsCp932Lead(c) && i + 1 < len) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') {
      *why = "name holds a path separator";
      return false;
    }
  }
  std::string name = Cp932ToUtf8(std::string_view(cp932, len));
  // Checked again after conversion, because this is the text that becomes the path.
  if (name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    *why = "name would leave the folder";
    return false;
  }
  *utf8 = std::move(name);
  return true;
}

// Each subcommand returns directly when its argument count fits; anything else falls through to
// the usage text and status 2.
int RunArcTool(const std::vector<std::string>& args, FILE* out, FILE* err) {
  if (args.empty()) {
    std::fputs(kUsage, err);
    return 2;
  }
  const std::string& cmd = args[0];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::fputs(kUsage, out);
    return 0;
  }
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (cmd == "list" && rest.size() >= 1 && rest.size() <= 3) return List(rest, out, err);
  if (cmd == "extract") {
    bool decode = !rest.empty() && rest[0] == "--decode";
    if (decode) rest.erase(rest.begin());
    if (rest.size() >= 2 && rest.size() <= 4) {
      // The folder is the last argument, so what remains is one to three archive paths, the same
      // shape that list takes.
      std::string dir = rest.back();
      rest.pop_back();
      return Extract(rest, dir, decode, out, err);
    }
  }
  if (cmd == "pack") return Pack(rest, out, err);
  std::fputs(kUsage, err);
  return 2;
}
