// qelbo-lzss: packs and unpacks LZSS members.
#include <cstdio>
#include <string>
#include <vector>

#include "lzss_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunLzssTool(args, stdout, stderr);
}
