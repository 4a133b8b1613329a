/*
 * Reads, writes and deletes values in the store at e.storage.registry, which is loaded at first
 * use. A path string is split into root, key and value name, and the store is then searched with
 * those parts. A change is made in a copy that Commit writes to disk before moving it into memory,
 * so a failed write leaves the old store in force. Failures go through a Retry/Cancel box and
 * repeat the step on Retry; RegExists is the exception and answers 0 without a box.
 */
#include "storage/registry.h"

#include <cstring>
#include <string_view>

#include "platform/files/cp932_names.h"
#include "platform/host.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "storage/file_access.h"

namespace {

constexpr int kWarnRetry = kBoxRetryCancel | kBoxIconWarning;

// Key paths without empty components: "\A\\B\" is "A\B".
std::string NormaliseKey(std::string_view s) {
  std::string out;
  size_t start = 0;
  // Runs one step past the end so that the last component is added without a closing backslash.
  // For "\A\\B\" the empty stretches fail the i > start test, and just A and B are kept.
  for (size_t i = 0; i <= s.size(); ++i) {
    // The second byte of a CP932 character can be 0x5C, the code of the backslash. Lead and trail
    // are skipped as a pair so that such a character does not split a component.
    if (i < s.size() && IsCp932Lead(s[i]) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (i < s.size() && s[i] != '\\') continue;
    if (i > start) {
      if (!out.empty()) out += '\\';
      out.append(s.substr(start, i - start));
    }
    start = i + 1;
  }
  return out;
}

// False while a store that exists cannot be read: nothing may then replace it.
bool EnsureLoaded(Engine& e) {
  RegistryStore& s = e.storage.registry;
  if (s.loaded) return true;
  std::string path = RegistryFilePath(e);
  std::vector<uint8_t> image;
  DiskFileSystem& fs = Files(e);
  if (!path.empty() && fs.HostFileExists(path)) {
    // loaded stays false here, so the next call, such as one after Retry, reads the file again.
    if (!fs.ReadHostFile(path, &image)) return false;
    std::string_view text(reinterpret_cast<const char*>(image.data()), image.size());
    if (!ParseRegistry(text, &s)) {
      // Keep the damaged store for the player; start from an empty one.
      LogWrite(e.log, LogLevel::kWarn, "registry: %s is damaged; kept as .damaged", path.c_str());
      // Moved aside before anything is saved, as the next Persist writes to the same path.
      fs.RenameHostFile(path, path + ".damaged");
      // ParseRegistry can stop with the keys above the bad line already in the store; they are
      // dropped here.
      s.keys.clear();
    }
  }
  s.loaded = true;
  // Gives each root an entry with an empty path, so that FindRegKey finds it and values can sit
  // directly on it. These keys reach the file with the next change, not now.
  for (int root = 0; root < kRegRootCount; ++root) CreateRegKey(s, root, "");
  // The keys of the system the game runs on: the CD audio driver's, under
  // which the drive units keep their volume.
  CreateRegKey(s, 2, "System\\CurrentControlSet\\Control\\MediaResources\\mci\\cdaudio");
  return true;
}

bool Persist(Engine& e, const RegistryStore& s) {
  std::string path = RegistryFilePath(e);
  if (path.empty()) return false;
  std::string text = SerializeRegistry(s);
  return Files(e).WriteHostFileAtomic(path, text.data(), text.size());
}

// Shows a registry box; true for Retry.
bool Retry(Engine& e, const char* text) { return ErrorBox(e, text, kWarnRetry) == kIdRetry; }

// Writes the changed copy; the store in memory changes only when the file did.
bool Commit(Engine& e, RegistryStore&& changed, const char* message) {
  // A retry serialises the same copy again. On Cancel the copy is dropped and memory still matches
  // the last store that was saved.
  for (;;) {
    if (Persist(e, changed)) {
      e.storage.registry = std::move(changed);
      return true;
    }
    if (!Retry(e, message)) return false;
  }
}

int SetValue(Engine& e, const char* path, uint32_t type, const void* data, size_t length) {
  RegPath p;
  while (!EnsureLoaded(e) || !SplitRegistryPath(path, &p))
    if (!Retry(e, "RegCreateKeyExができません")) return 0;
  // The copy is taken after EnsureLoaded and so carries loaded = true; Commit puts it in place of
  // the live store, which must not be loaded again.
  RegistryStore changed = e.storage.registry;
  int k = CreateRegKey(changed, p.root, p.key);
  // k is an index into the copy; CreateRegKey may have added keys that the live store lacks.
  SetRegValue(changed.keys[k], p.value, type, static_cast<const uint8_t*>(data), length);
  return Commit(e, std::move(changed), "RegSetValueExができません") ? 1 : 0;
}

}  // namespace

bool SplitRegistryPath(const char* path, RegPath* out) {
  size_t n = std::strlen(path);
  // The two characters after the digit are skipped without being looked at. "1:\A\B\C" gives root
  // 1, key "A\B", value "C" and whole "A\B\C".
  if (n < 3 || path[0] < '0' || path[0] > '6') return false;
  out->root = path[0] - '0';
  std::string_view rest(path + 3, n - 3);
  out->whole = NormaliseKey(rest);
  size_t last = FindLastBackslash(rest);
  if (last == std::string_view::npos) {
    out->key.clear();
    out->value = std::string(rest);
  } else {
    out->key = NormaliseKey(rest.substr(0, last));
    // The value name is kept as written, not normalised. A path ending in a backslash therefore
    // has an empty name, which is the key's default value.
    out->value = std::string(rest.substr(last + 1));
  }
  return true;
}

int RegSetBinary(Engine& e, const char* path, const void* data, size_t length) {
  return SetValue(e, path, kRegBinary, data, length);
}

int RegSetDword(Engine& e, const char* path, uint32_t value) {
  // Stored low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
  uint8_t le[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                   static_cast<uint8_t>(value >> 24)};
  return SetValue(e, path, kRegDword, le, 4);
}

int RegSetString(Engine& e, const char* path, const char* text) {
  // The terminating zero is stored as part of the value.
  return SetValue(e, path, kRegSz, text, std::strlen(text) + 1);
}

int RegReadValue(Engine& e, const char* path, void* buffer, size_t cap, size_t* length) {
  // EnsureLoaded fills this same object, so the reference is good even when the first pass does
  // the loading.
  const RegistryStore& s = e.storage.registry;
  for (;;) {
    RegPath p;
    int k = EnsureLoaded(e) && SplitRegistryPath(path, &p) ? FindRegKey(s, p.root, p.key) : -1;
    if (k < 0) {
      if (Retry(e, "RegOpenKeyExができません")) continue;
      return 0;
    }
    int v = FindRegValue(s.keys[k], p.value);
    if (v < 0) {
      if (Retry(e, "RegQueryValueExができません")) continue;
      return 0;
    }
    const std::vector<uint8_t>& data = s.keys[k].values[v].data;
    // A longer value is cut without an error: 10 bytes read with a cap of 4 store 4, set *length
    // to 4 and return 1.
    size_t n = data.size() < cap ? data.size() : cap;
    if (n) std::memcpy(buffer, data.data(), n);
    if (length) *length = n;
    return 1;
  }
}

int RegExists(Engine& e, const char* path) {
  const RegistryStore& s = e.storage.registry;
  RegPath p;
  if (!EnsureLoaded(e) || !SplitRegistryPath(path, &p)) return 0;
  // The last component may name a key or a value, so the path is tried as a key first and as a
  // value of its parent next.
  if (FindRegKey(s, p.root, p.whole) >= 0) return 1;
  int k = FindRegKey(s, p.root, p.key);
  return k >= 0 && FindRegValue(s.keys[k], p.value) >= 0 ? 1 : 0;
}

int RegDelete(Engine& e, const char* path) {
  for (;;) {
    const RegistryStore& s = e.storage.registry;
    RegPath p;
    if (!EnsureLoaded(e) || !SplitRegistryPath(path, &p)) {
      if (Retry(e, "RegOpenKeyExができません")) continue;
      return 0;
    }
    // A key wins over a value of the same name, and its subkeys go with it.
    if (FindRegKey(s, p.root, p.whole) >= 0) {
      RegistryStore changed = s;
      if (!DeleteRegKey(changed, p.root, p.whole)) {  // a root cannot go
        if (Retry(e, "RegDeleteKeyができません")) continue;
        return 0;
      }
      return Commit(e, std::move(changed), "RegDeleteKeyができません") ? 1 : 0;
    }
    int k = FindRegKey(s, p.root, p.key);
    if (k < 0) {
      if (Retry(e, "RegOpenKeyExができません")) continue;
      return 0;
    }
    int v = FindRegValue(s.keys[k], p.value);
    if (v < 0) {
      if (Retry(e, "RegDeleteValueができません")) continue;
      return 0;
    }
    RegistryStore changed = s;
    // The copy keeps the order of keys and values, so k and v found in the live store fit it too.
    changed.keys[k].values.erase(changed.keys[k].values.begin() + v);
    return Commit(e, std::move(changed), "RegDeleteValueができません") ? 1 : 0;
  }
}

int RegReadString(Engine& e, const char* path, char* buf, size_t cap) {
  if (cap == 0) return 0;
  size_t n = 0;
  // One byte is held back for the terminator, so a value stored without one still ends inside buf.
  int ok = RegReadValue(e, path, buf, cap - 1, &n);
  buf[ok ? n : 0] = 0;
  return ok;
}

int ReadDataDirsFromRegistry(Engine& e, const char* install_key, const char* cdrom_key) {
  StorageState& st = e.storage;
  st.install_dir[0] = 0;
  st.cdrom_dir[0] = 0;
  // An absent value is no error: asking first avoids the box and leaves the directory empty. An
  // install value that cannot be read ends with 0, whereas an unreadable CD-ROM value is cleared
  // and start-up goes on.
  if (RegExists(e, install_key)) {
    if (!RegReadString(e, install_key, st.install_dir, sizeof(st.install_dir))) return 0;
    EnsureBackslash(st.install_dir, sizeof(st.install_dir));
  }
  if (RegExists(e, cdrom_key)) {
    if (RegReadString(e, cdrom_key, st.cdrom_dir, sizeof(st.cdrom_dir)))
      EnsureBackslash(st.cdrom_dir, sizeof(st.cdrom_dir));
    else
      st.cdrom_dir[0] = 0;
  }
  return 1;
}
