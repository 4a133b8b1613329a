// Writes docs/commands.md (or standard output) from the command table, its
// notes and the bind tables.
#include <cstdio>
#include <string>

#include "script/command_reference.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "usage: qelbo-commands-doc [OUT.md]\n");
    return 2;
  }
  std::string md = CommandReferenceMarkdown();
  std::FILE* f = argc == 2 ? std::fopen(argv[1], "wb") : stdout;
  if (!f || std::fwrite(md.data(), 1, md.size(), f) != md.size()) {
    std::fprintf(stderr, "qelbo-commands-doc: cannot write %s\n", argc == 2 ? argv[1] : "the output");
    return 1;
  }
  if (f != stdout && std::fclose(f) != 0) return 1;
  return 0;
}
