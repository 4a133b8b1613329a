// qelbo-as: assembles so4 script source into a compiled script.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assembler.h"
#include "host_files.h"
#include "lzss_pack.h"

namespace {

const char kUsage[] =
    "usage: qelbo-as [-o OUT] [--raw] [--no-end] FILE.s4a\n"
    "\n"
    "Assembles so4 script source (UTF-8) into a compiled script. The output is\n"
    "LZSS-packed, as the runtime loads scripts, unless --raw is given.\n"
    "\n"
    "  -o OUT     write to OUT (default: FILE with the extension .so4)\n"
    "  --raw      write the plain instruction image, not packed\n"
    "  --no-end   do not append the end_of_text instruction\n"
    "  -h, --help show this help\n"
    "\n"
    "The language is described in docs/assembly.md.\n";

// Only a dot after the last slash counts as the start of an extension: "a/b.s4a" gives "a/b.so4",
// while "dir.x/b" has its dot in the directory name and gives "dir.x/b.so4".
std::string DefaultOutput(const std::string& in) {
  size_t slash = in.find_last_of('/');
  size_t dot = in.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return in + ".so4";
  return in.substr(0, dot) + ".so4";
}

}  // namespace

// Exit status is 0 on success or help, 1 when reading, assembling or writing fails, and 2 for a
// bad command line.
int main(int argc, char** argv) {
  std::string in, out;
  AssembleOptions options;
  bool raw = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--raw") {
      raw = true;
    } else if (a == "--no-end") {
      options.append_end = false;
    } else if (a == "-o") {
      // Takes the next argument whatever it looks like, so "-o --raw" names a file "--raw". A
      // repeated -o replaces the earlier name.
      if (++i >= argc) {
        std::fputs("qelbo-as: -o needs a file name\n", stderr);
        return 2;
      }
      out = argv[i];
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      std::fprintf(stderr, "qelbo-as: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else if (in.empty()) {
      in = a;
    } else {
      std::fputs("qelbo-as: only one source file is assembled at a time\n", stderr);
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
    std::fprintf(stderr, "qelbo-as: %s\n", why.c_str());
    return 1;
  }
  std::string source(file.begin(), file.end());
  std::vector<uint8_t> image;
  std::string error;
  // The assembler's message is printed as it stands, without the program name in front.
  if (!Assemble(source, in, options, &image, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (out.empty()) out = DefaultOutput(in);
  std::vector<uint8_t> bytes = raw ? image : LzssPack(image.data(), image.size());
  // Writing comes last, so a source that fails to assemble leaves an existing output file
  // untouched.
  if (!WriteHostFile(out, bytes, &why)) {
    std::fprintf(stderr, "qelbo-as: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
