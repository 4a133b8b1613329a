// qelbo-arc: lists, extracts and packs archives of both forms.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The UTF-8 file name under which a member (name in code page 932) is
// extracted; false when the name is empty, holds a separator (a '\' that is
// not a trail byte, or '/'), or is "." or "..": it would leave the folder.
bool MemberFileName(const char* cp932, std::string* utf8, std::string* why);

// args without the program name; returns the exit status.
int RunArcTool(const std::vector<std::string>& args, FILE* out, FILE* err);
