/*
 * Wraps the dlopen family for plug-ins and lists the files of a directory in a repeatable order.
 */
#include "platform/modules.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

void* OpenModule(const std::string& path, std::string* error) {
  // dlopen searches the library path for a name without a slash, so anything but an absolute path
  // is refused first.
  if (path.empty() || path[0] != '/') {
    if (error) *error = "not an absolute path";
    return nullptr;
  }
  void* m = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (m == nullptr && error) {
    // dlerror clears its message when read, so it is called once and kept.
    const char* why = dlerror();
    *error = why ? why : "dlopen failed";
  }
  return m;
}

void* ModuleSymbol(void* module, const char* name) { return module ? dlsym(module, name) : nullptr; }

void CloseModule(void* module) {
  if (module) dlclose(module);
}

std::vector<std::string> ListFilesEndingIn(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> names;
  std::error_code ec;
  const std::string want = Lower(suffix);
  // The error_code forms do not throw on file system errors; a directory that cannot be opened
  // gives an empty list.
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::error_code fe;
    if (!it->is_regular_file(fe)) continue;
    std::string name = it->path().filename().string();
    if (name.size() >= want.size() && Lower(name.substr(name.size() - want.size())) == want) names.push_back(name);
  }
  // Names differing only in case fall back to byte order, so "A.so" comes before "a.so" whatever
  // order the directory gives.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return Lower(a) < Lower(b) || (Lower(a) == Lower(b) && a < b);
  });
  return names;
}
