// qelbo-img: converts pictures between PNG and the engine's formats and
// describes picture files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// args without the program name; returns the exit status.
int RunImgTool(const std::vector<std::string>& args, FILE* out, FILE* err);
