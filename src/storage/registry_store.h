// The registry: a per-game store of keys under seven roots, kept in a file of
// the writable directory and rewritten whole after each change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kRegRootCount = 7;
// Value types, with their documented numbers.
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

struct RegValue {
  std::string name;  // CP932; empty = the key's default value
  uint32_t type = kRegBinary;
  std::vector<uint8_t> data;
};

struct RegKey {
  int root = 0;
  std::string path;  // CP932, components joined by backslashes, no leading one; empty = the root
  std::vector<RegValue> values;
};

struct RegistryStore {
  bool loaded = false;
  std::vector<RegKey> keys;  // every key that was created; roots exist implicitly
};

// Lookups ignore the case of ASCII letters (double-byte aware).
int FindRegKey(const RegistryStore& s, int root, std::string_view path);  // -1 when absent; roots are always present
int FindRegValue(const RegKey& k, std::string_view name);
// Creates the key and its parents; returns its index.
int CreateRegKey(RegistryStore& s, int root, std::string_view path);
// Deletes the key and its subkeys; false for a root or an absent key.
bool DeleteRegKey(RegistryStore& s, int root, std::string_view path);
void SetRegValue(RegKey& k, std::string_view name, uint32_t type, const uint8_t* data, size_t size);

// The store's file image: a line-based text of escaped bytes.
std::string SerializeRegistry(const RegistryStore& s);
// False for a damaged image (the store is left empty).
bool ParseRegistry(std::string_view text, RegistryStore* out);
