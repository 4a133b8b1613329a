// qelbo-dis: prints a compiled so4 script as assembly source.
#include <cstdio>
#include <string>
#include <vector>

#include "disassembler.h"
#include "host_files.h"

namespace {

const char kUsage[] =
    "usage: qelbo-dis [--raw] [--offsets] [-o OUT] FILE\n"
    "\n"
    "Prints a compiled so4 script (LZSS-packed or a plain instruction image,\n"
    "told apart by the first word) as assembly that qelbo-as turns back into\n"
    "the identical instruction image.\n"
    "\n"
    "  --raw      take the file as a plain image even if it looks packed\n"
    "  --offsets  end each instruction's line with its offset (a comment)\n"
    "  -o OUT     write to OUT instead of standard output\n"
    "  -h, --help show this help\n";

}  // namespace

// Exit status is 0 on success or help, 1 when reading, unpacking or writing fails, and 2 for a bad
// command line.
int main(int argc, char** argv) {
  std::string in, out;
  bool raw = false;
  DisassembleOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      // Help ends the run at once, even if a file was already named, and goes to standard output;
      // the same text for a missing file name goes to stderr with status 2.
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--raw") {
      raw = true;
    } else if (a == "--offsets") {
      options.offsets = true;
    } else if (a == "-o") {
      // The increment consumes the file name, so the loop does not parse it as an option or as the
      // input.
      if (++i >= argc) {
        std::fputs("qelbo-dis: -o needs a file name\n", stderr);
        return 2;
      }
      out = argv[i];
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "qelbo-dis: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else if (in.empty()) {
      in = a;
    } else {
      std::fputs("qelbo-dis: only one file is disassembled at a time\n", stderr);
      return 2;
    }
  }
  if (in.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<uint8_t> file;
  std::string why;
  if (!ReadHostFile(in, &file, &why)) {
    std::fprintf(stderr, "qelbo-dis: %s\n", why.c_str());
    return 1;
  }
  std::vector<uint8_t> image;
  bool packed = false;
  std::string error;
  // Fills image with the plain instructions and sets packed, which is used only for the heading
  // below.
  if (!ScriptImageFromFile(file, raw, &image, &packed, &error)) {
    std::fprintf(stderr, "qelbo-dis: %s: %s\n", in.c_str(), error.c_str());
    return 1;
  }
  // The heading reads, for example, "; a.so4 (LZSS-packed, 120 bytes)". The count is the size of
  // the instruction image, not of the packed file.
  std::string text = "; " + in + (packed ? " (LZSS-packed, " : " (raw, ") + std::to_string(image.size()) + " bytes)\n" +
                     DisassembleImage(image.data(), image.size(), options);
  if (out.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (!WriteHostFile(out, std::vector<uint8_t>(text.begin(), text.end()), &why)) {
    std::fprintf(stderr, "qelbo-dis: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
