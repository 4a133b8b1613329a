/*
 * Command-line front end that packs a file into an LZSS member or restores one, with exit status 0
 * for success, 1 for a failed operation and 2 for wrong usage. RunLzssTool picks Pack or Unpack
 * from the first argument. Pack keeps the input, the member and a trial decode in memory and
 * writes the output last. Unpack checks the header against the file size, then lets UnpackInto
 * stream the output through a HostFileWriter, which is committed once the full length has been
 * decoded.
 */
#include "lzss_tool.h"

#include <cinttypes>
#include <cstring>
#include <string>

#include "formats/lzss.h"
#include "host_files.h"
#include "lzss_pack.h"

namespace {

constexpr char kUsage[] =
    "usage: qelbo-lzss pack IN OUT     pack IN into the LZSS member OUT\n"
    "       qelbo-lzss unpack IN OUT   restore the LZSS member IN into OUT\n";

int Pack(const std::string& in_path, const std::string& out_path, FILE* out, FILE* err) {
  std::vector<uint8_t> data;
  std::string why;
  if (!ReadHostFile(in_path, &data, &why)) {
    std::fprintf(err, "qelbo-lzss: %s\n", why.c_str());
    return 1;
  }
  std::vector<uint8_t> member = LzssPack(data.data(), data.size());
  // An empty input still packs to a bare 8-byte header, so an empty vector can only mean that
  // LzssPack refused the size.
  if (member.empty()) {
    std::fprintf(err, "qelbo-lzss: %s: too large for an LZSS member\n", in_path.c_str());
    return 1;
  }
  // Check what the engine will see before anything is written.
  std::vector<uint8_t> back(data.size());
  if (LzssDecode(member.data(), member.size(), back.data(), back.size()) != LzssStatus::kOk || back != data) {
    std::fprintf(err, "qelbo-lzss: %s: packed member does not restore the input\n", in_path.c_str());
    return 1;
  }
  if (!WriteHostFile(out_path, member, &why)) {
    std::fprintf(err, "qelbo-lzss: %s\n", why.c_str());
    return 1;
  }
  std::fprintf(out, "%s: %zu -> %zu bytes\n", out_path.c_str(), data.size(), member.size());
  return 0;
}

// The window: the last 4096 bytes made (what matches reach back to) and room
// for a large write after them.
constexpr size_t kWindowKeep = kLzssRingSize;
// Room is 1 MiB, so with 4096 bytes kept a pass can decode up to 1,048,576 new bytes.
constexpr size_t kWindowRoom = size_t{1} << 20;

bool UnpackInto(const std::vector<uint8_t>& member, const LzssHeader& h, HostFileWriter& file, std::string* why,
                const std::string& damaged) {
  const uint8_t* in = member.data() + kLzssHeaderSize;
  const size_t in_len = h.packed_length;
  std::vector<uint8_t> window(kWindowKeep + kWindowRoom);
  uint8_t ring[kLzssRingSize];
  FillLzssRing(ring);
  LzssCursor c{0, 0, window.data()};
  size_t kept = 0;  // bytes at the window's start already written
  // Each pass decodes into the free part of the window, writes the new bytes, then slides the
  // history to the front. The cursor carries the stream position from pass to pass, so c.d is the
  // one field reset here.
  for (;;) {
    const size_t used = static_cast<size_t>(c.d - window.data());
    const bool more = LzssDecodeWindow(in, in_len, c, h.unpacked_length, window.size() - used, ring);
    const size_t now = static_cast<size_t>(c.d - window.data());
    // Bytes before kept went out in the previous pass. The write precedes the test of more because
    // the last pass can also produce bytes.
    if (!file.Write(window.data() + kept, now - kept, why)) return false;
    if (!more) break;
    // Keep the last 4096 bytes for the matches that follow.
    kept = now < kWindowKeep ? now : kWindowKeep;
    // Source and destination overlap when now is below 8192, hence memmove: at 5000, bytes 904 to
    // 4999 move to 0.
    std::memmove(window.data(), window.data() + now - kept, kept);
    c.d = window.data() + kept;
  }
  // The loop ends both at the full length and at an early end of the input; c.o tells the two
  // apart.
  if (c.o < h.unpacked_length) {
    *why = damaged;
    return false;
  }
  return true;
}

int Unpack(const std::string& in_path, const std::string& out_path, FILE* out, FILE* err) {
  std::vector<uint8_t> member;
  std::string why;
  if (!ReadHostFile(in_path, &member, &why)) {
    std::fprintf(err, "qelbo-lzss: %s\n", why.c_str());
    return 1;
  }
  LzssHeader h;
  if (!ReadLzssHeader(member.data(), member.size(), &h)) {
    std::fprintf(err, "qelbo-lzss: %s: not an LZSS member (shorter than its 8-byte header)\n", in_path.c_str());
    return 1;
  }
  uint64_t have = member.size() - kLzssHeaderSize;
  if (h.packed_length > have) {
    std::fprintf(err, "qelbo-lzss: %s: truncated member (header gives %" PRIu32 " packed bytes, %" PRIu64 " present)\n",
                 in_path.c_str(), h.packed_length, have);
    return 1;
  }
  // Refused before the output is opened, so an impossible length costs no decoding.
  if (h.unpacked_length > LzssMaxUnpackedLength(h.packed_length)) {
    std::fprintf(err, "qelbo-lzss: %s: damaged member (%" PRIu32 " packed bytes cannot give %" PRIu32 ")\n",
                 in_path.c_str(), h.packed_length, h.unpacked_length);
    return 1;
  }
  // Decoded a window at a time straight into the temporary output: the
  // whole output is never held, nor zero-filled first.
  std::string damaged =
      in_path + ": damaged member (the stream ends before " + std::to_string(h.unpacked_length) + " bytes)";
  HostFileWriter file;
  if (!file.Open(out_path, &why) || !UnpackInto(member, h, file, &why, damaged)) {
    std::fprintf(err, "qelbo-lzss: %s\n", why.c_str());
    return 1;
  }
  // Surplus input is a warning, not an error: the output is still committed and the status can
  // still be 0.
  if (h.packed_length < have)
    std::fprintf(err, "qelbo-lzss: %s: warning: %" PRIu64 " bytes after the stream ignored\n", in_path.c_str(),
                 have - h.packed_length);
  if (!file.Commit(0644, &why)) {
    std::fprintf(err, "qelbo-lzss: %s\n", why.c_str());
    return 1;
  }
  std::fprintf(out, "%s: %zu -> %" PRIu32 " bytes\n", out_path.c_str(), member.size(), h.unpacked_length);
  return 0;
}

}  // namespace

int RunLzssTool(const std::vector<std::string>& args, FILE* out, FILE* err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, out);
    return 0;
  }
  if (args.size() != 3) {
    std::fputs(kUsage, err);
    return 2;
  }
  if (args[0] == "pack") return Pack(args[1], args[2], out, err);
  if (args[0] == "unpack") return Unpack(args[1], args[2], out, err);
  std::fputs(kUsage, err);
  return 2;
}
