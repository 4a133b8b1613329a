// qelbo-img: converts pictures between PNG and the engine's formats.
#include <cstdio>
#include <string>
#include <vector>

#include "img_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunImgTool(args, stdout, stderr);
}
