// qelbo-lzss: packs a file into an LZSS member and unpacks one.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// args without the program name; returns the exit status.
int RunLzssTool(const std::vector<std::string>& args, FILE* out, FILE* err);
