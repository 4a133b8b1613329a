// qelbo-arc: lists, extracts and packs game archives.
#include <cstdio>
#include <string>
#include <vector>

#include "arc_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunArcTool(args, stdout, stderr);
}
