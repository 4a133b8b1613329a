// Native plug-ins: shared objects opened by full path only (never through
// the library search path), and the listing that finds them.
#pragma once

#include <string>
#include <vector>

// A module by absolute path, or null with the loader's reason in `error`.
void* OpenModule(const std::string& path, std::string* error);
void* ModuleSymbol(void* module, const char* name);
void CloseModule(void* module);

// Names of the regular files of dir whose names end in `suffix` without
// regard to case, sorted the same way (byte order of the lower-cased names),
// which is the order the original file system lists them in.
std::vector<std::string> ListFilesEndingIn(const std::string& dir, const std::string& suffix);
