/*
 * Runs the picture tool's two commands, info and convert, on a list of arguments. RunImgTool
 * checks the command and has ParseOptions fill one Options, which Info or Convert then works from.
 * Both load their input through Read, which also settles its format. Convert decodes to a Picture,
 * encodes that in memory, decodes the result again for formats other than PNG, and only then
 * writes the output. The exit code is 0 for success, 1 for a failed command and 2 for wrong usage.
 */
#include "img_tool.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>

#include "host_files.h"
#include "picture_decode.h"
#include "picture_encode.h"
#include "png_io.h"

namespace {

constexpr char kUsage[] =
    "usage: qelbo-img convert [options] IN OUT   convert a picture (formats by content and extension:\n"
    "                                            .png .bmp .pt1 .g256 .g16)\n"
    "       qelbo-img info [--from FORMAT] FILE  print format, size, stored position and key\n"
    "options:\n"
    "  --from FORMAT, --to FORMAT   png, bmp, pt1, grph256, grph16 instead of the guess\n"
    "  --version N                  PT1 version 0 (default), 1 (grey) or 2\n"
    "  --bits N                     BMP bits per pixel: 24 (default) or 8 (indexed PNG)\n"
    "  --key VALUE                  PT1: default key 0xRRGGBB; Grph: transparent index; none\n"
    "  --pos X,Y                    stored position (Grph16: X a multiple of 8)\n";

struct Options {
  // kUnknown means the option was not given and the format is guessed.
  PictureFormat from = PictureFormat::kUnknown, to = PictureFormat::kUnknown;
  EncodeOptions enc;
  int bits = 24;
  std::vector<std::string> files;
};

// Base 0 accepts decimal, 0x and leading-zero octal, so 0x10 is 16 and 010 is 8. Empty text,
// trailing characters and values beyond long long are refused, and *v is then left alone.
bool ParseInt(const std::string& s, int64_t* v) {
  char* end = nullptr;
  errno = 0;
  long long n = std::strtoll(s.c_str(), &end, 0);
  if (s.empty() || *end != 0 || errno != 0) return false;
  *v = n;
  return true;
}

bool ParseOptions(const std::vector<std::string>& args, Options* o, std::string* why) {
  // Starts at 1 because args[0] is the command.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool has_value = i + 1 < args.size();
    // Only a leading "--" marks an option, so a name such as -a.png counts as a file. Files and
    // options may be mixed in any order.
    if (a.size() < 2 || a.compare(0, 2, "--") != 0) {
      o->files.push_back(a);
      continue;
    }
    if (!has_value) {
      *why = a + " needs a value";
      return false;
    }
    // Every option takes the next argument as its value, even if that begins with "--".
    const std::string& v = args[++i];
    // The numeric branches test name, syntax and range in one condition, so a value out of range,
    // such as --bits 16, matches none of them and ends in the "bad option" branch.
    int64_t n = 0;
    if (a == "--from" || a == "--to") {
      PictureFormat f = PictureFormatByName(v);
      if (f == PictureFormat::kUnknown) {
        *why = "unknown format " + v;
        return false;
      }
      (a == "--from" ? o->from : o->to) = f;
    } else if (a == "--version" && ParseInt(v, &n) && n >= 0 && n <= 2) {
      o->enc.pt1_version = static_cast<int>(n);
    } else if (a == "--bits" && ParseInt(v, &n) && (n == 8 || n == 24)) {
      o->bits = static_cast<int>(n);
    } else if (a == "--key" && v == "none") {
      // A negative key stands for no key; Info prints it as none.
      o->enc.key = -1;
    } else if (a == "--key" && ParseInt(v, &n) && n >= 0 && n <= 0xffffff) {
      o->enc.key = n;
    } else if (a == "--pos") {
      size_t comma = v.find(',');
      int64_t x = 0, y = 0;
      // Both halves are parsed as 64-bit numbers and range-checked before they are narrowed:
      // "8,-16" gives x 8 and y -16, while "8,1,2" fails because "1,2" is not a number.
      if (comma == std::string::npos || !ParseInt(v.substr(0, comma), &x) || !ParseInt(v.substr(comma + 1), &y) ||
          x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) {
        *why = "--pos takes X,Y";
        return false;
      }
      o->enc.x = static_cast<int32_t>(x);
      o->enc.y = static_cast<int32_t>(y);
    } else {
      *why = "bad option " + a + " " + v;
      return false;
    }
  }
  return true;
}

// Returns the exit code 1 so that callers can report and leave in one statement.
int Fail(FILE* err, const std::string& what) {
  std::fprintf(err, "qelbo-img: %s\n", what.c_str());
  return 1;
}

// A forced format wins over the guess and is not compared with the content here; a mismatch is
// left to the decoder.
bool Read(const std::string& path, PictureFormat forced, std::vector<uint8_t>* data, PictureFormat* f,
          std::string* why) {
  if (!ReadHostFile(path, data, why)) return false;
  *f = forced != PictureFormat::kUnknown ? forced : GuessPictureFormat(path, *data);
  if (*f == PictureFormat::kUnknown) {
    *why = path + ": unknown picture format (use --from)";
    return false;
  }
  return true;
}

// Of the options only --from has an effect here; the others are parsed but not used.
int Info(const Options& o, FILE* out, FILE* err) {
  if (o.files.size() != 1) return Fail(err, "info takes one file");
  std::vector<uint8_t> data;
  PictureFormat f;
  std::string why;
  PictureInfo info;
  if (!Read(o.files[0], o.from, &data, &f, &why) || !ReadPictureInfo(f, data, &info, &why))
    return Fail(err, o.files[0] + ": " + why);
  std::fprintf(out, "format: %s", PictureFormatName(f));
  if (f == PictureFormat::kPt1) std::fprintf(out, " version %d", info.version);
  // For BMP and PNG the version field carries the bits per pixel.
  if (f == PictureFormat::kBmp || f == PictureFormat::kPng) std::fprintf(out, " %d-bit", info.version);
  std::fprintf(out, "\nsize: %" PRId32 "x%" PRId32 "\n", info.width, info.height);
  // PNG and BMP input gets no position or key lines.
  if (f == PictureFormat::kPt1 || f == PictureFormat::kGrph256 || f == PictureFormat::kGrph16) {
    std::fprintf(out, "position: %" PRId32 ",%" PRId32 "\n", info.x, info.y);
    if (info.key < 0) {
      std::fprintf(out, "key: none\n");
    } else if (f == PictureFormat::kPt1) {
      // The PT1 key is a colour, shown as six hex digits; the Grph key below is a palette index,
      // shown in decimal.
      std::fprintf(out, "key: 0x%06" PRIx64 "\n", info.key);
    } else {
      std::fprintf(out, "key: %" PRId64 "\n", info.key);
    }
  }
  return 0;
}

int Convert(const Options& o, FILE* out, FILE* err) {
  if (o.files.size() != 2) return Fail(err, "convert takes IN and OUT");
  const std::string& in_path = o.files[0];
  const std::string& out_path = o.files[1];
  std::vector<uint8_t> data;
  PictureFormat from;
  std::string why;
  if (!Read(in_path, o.from, &data, &from, &why)) return Fail(err, why);
  Picture pic;
  PictureInfo info;
  if (!DecodePicture(from, data, &pic, &info, &why)) return Fail(err, in_path + ": " + why);
  // Truncated input is only a warning: the conversion goes on with what was decoded.
  if (info.truncated) std::fprintf(err, "qelbo-img: %s: warning: the picture data ends early\n", in_path.c_str());

  // The output has no content to guess from, so without --to its path alone decides.
  PictureFormat to = o.to != PictureFormat::kUnknown ? o.to : OutputPictureFormat(out_path);
  std::vector<uint8_t> result;
  bool ok = false;
  switch (to) {
    case PictureFormat::kPng:
      ok = EncodePng(pic, &result, &why);
      break;
    case PictureFormat::kBmp:
      ok = EncodeBmp(pic, o.bits, &result, &why);
      break;
    case PictureFormat::kPt1:
      ok = EncodePt1(pic, o.enc, &result, &why);
      break;
    case PictureFormat::kGrph256:
      ok = EncodeGrph256(pic, o.enc, &result, &why);
      break;
    case PictureFormat::kGrph16:
      ok = EncodeGrph16(pic, o.enc, &result, &why);
      break;
    // Reached when neither --to nor the output path gives a format; ok stays false and the message
    // is reported below.
    default:
      why = "unknown output format (use --to)";
  }
  if (!ok) return Fail(err, out_path + ": " + why);

  // Check what the engine will see before anything is written.
  if (to != PictureFormat::kPng) {
    Picture back;
    PictureInfo back_info;
    // Palette indices are compared when both pictures have them, otherwise the colours. A picture
    // with 24-bit colour on either side is therefore compared through Bgr(). Unlike the input, a
    // result that decodes as truncated is an error.
    bool same = DecodePicture(to, result, &back, &back_info, &why) && !back_info.truncated && back.width == pic.width &&
                back.height == pic.height &&
                (back.indexed && pic.indexed ? back.index == pic.index : back.Bgr() == pic.Bgr());
    if (!same) return Fail(err, out_path + ": the written picture does not decode to the input");
  }
  // The target is replaced only at this point, so any failure above leaves an existing file as it
  // was.
  if (!WriteHostFile(out_path, result, &why)) return Fail(err, why);
  std::fprintf(out, "%s: %s %" PRId32 "x%" PRId32 " -> %s, %zu bytes\n", out_path.c_str(), PictureFormatName(from),
               pic.width, pic.height, PictureFormatName(to), result.size());
  return 0;
}

}  // namespace

int RunImgTool(const std::vector<std::string>& args, FILE* out, FILE* err) {
  // The empty test comes first here and below because args[0] does not exist without arguments.
  if (args.empty() || (args[0] != "convert" && args[0] != "info")) {
    std::fputs(kUsage, args.empty() ? err : (args[0] == "--help" ? out : err));
    // Only --help on its own counts as success; a missing or unknown command gives 2.
    return args.size() == 1 && args[0] == "--help" ? 0 : 2;
  }
  Options o;
  std::string why;
  if (!ParseOptions(args, &o, &why)) {
    std::fprintf(err, "qelbo-img: %s\n%s", why.c_str(), kUsage);
    return 2;
  }
  return args[0] == "info" ? Info(o, out, err) : Convert(o, out, err);
}
