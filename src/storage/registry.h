// Registry operations on RegistryPath strings: a root digit 0-6, two
// separator characters, the key path and, after its last backslash, the
// value name. Failures show their box with Retry/Cancel; 1 = done, 0 = failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Engine;

struct RegPath {
  int root = 0;
  std::string key;    // normalised key path (empty = the root itself)
  std::string value;  // value name (empty = the default value)
  std::string whole;  // the whole rest taken as a key path
};

// False for a path shorter than 3 bytes or a root digit outside 0-6.
bool SplitRegistryPath(const char* path, RegPath* out);

int RegSetBinary(Engine& e, const char* path, const void* data, size_t length);
int RegSetDword(Engine& e, const char* path, uint32_t value);
int RegSetString(Engine& e, const char* path, const char* text);
// Reads the value's bytes (any type), at most cap of them; *length receives
// the number stored in buffer.
int RegReadValue(Engine& e, const char* path, void* buffer, size_t cap, size_t* length);
int RegExists(Engine& e, const char* path);
int RegDelete(Engine& e, const char* path);

// A string value into buf (cap bytes), always terminated.
int RegReadString(Engine& e, const char* path, char* buf, size_t cap);
// Start-up: InstallDir from the value at install_key, CdromDir from the one
// at cdrom_key, each with a trailing backslash. 0 when the install location
// exists but cannot be read.
int ReadDataDirsFromRegistry(Engine& e, const char* install_key, const char* cdrom_key);
