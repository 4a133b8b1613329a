/*
 * Keeps the registry's keys as one flat list and converts it to a text file and back. A key's
 * place in the tree lies in its path alone, so subkeys are found by comparing prefixes.
 * SerializeRegistry writes a key line followed by the lines of its values, and ParseRegistry
 * relies on that order to attach values to the key above them. Names are escaped and data is
 * written in hex, so no token holds a space or newline and lines can be cut at spaces.
 */
#include "storage/registry_store.h"

#include <cstdio>
#include <cstring>

#include "platform/files/cp932_names.h"
#include "platform/text_codec.h"

namespace {

// Compared whole when reading: changing this text makes existing files count as damaged.
constexpr char kHeader[] = "qelbo registry 1";

bool UnderKey(std::string_view path, std::string_view key) {
  // The backslash must follow the prefix directly: "A\B" is under "A", but "AB" is not. The length
  // test comes first so that the index is in range.
  return path.size() > key.size() && path[key.size()] == '\\' && Cp932EqualNoCase(path.substr(0, key.size()), key);
}

// Names as tokens: printable ASCII stays, everything else is %HH; "%" alone
// is the empty name.
void AppendEscaped(std::string& out, std::string_view s) {
  if (s.empty()) {
    out += '%';
    return;
  }
  for (char c : s) {
    auto b = static_cast<uint8_t>(c);
    // A space or newline left as it is would break the token or the line, and a bare percent sign
    // would read as an escape. "A B" becomes "A%20B" and "100%" becomes "100%25".
    if (b > 0x20 && b < 0x7f && b != '%') {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%%%02X", b);
      out += hex;
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(std::string_view tok, std::string* out) {
  out->clear();
  if (tok == "%") return true;
  for (size_t i = 0; i < tok.size(); ++i) {
    if (tok[i] != '%') {
      *out += tok[i];
      continue;
    }
    int hi = i + 1 < tok.size() ? HexDigit(tok[i + 1]) : -1;
    int lo = i + 2 < tok.size() ? HexDigit(tok[i + 2]) : -1;
    // An escape cut short, as in "%4", makes the whole token invalid.
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

bool ParseHex(std::string_view tok, std::vector<uint8_t>* out) {
  out->clear();
  // Empty data needs a mark of its own: with nothing after the last space Tokens would find three
  // tokens, and the value line would be refused.
  if (tok == "-") return true;
  // Also keeps tok[i + 1] in range in the loop below.
  if (tok.size() % 2) return false;
  for (size_t i = 0; i < tok.size(); i += 2) {
    int hi = HexDigit(tok[i]), lo = HexDigit(tok[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

// Splits a line at single spaces into at most n tokens.
size_t Tokens(std::string_view line, std::string_view* tok, size_t n) {
  // Two spaces in a row yield an empty token, and what follows the nth token is ignored. "key 2
  // A%20B  # A B" gives "key", "2", "A%20B" and an empty one, so the readable name after the # is
  // not parsed.
  size_t count = 0;
  while (!line.empty() && count < n) {
    size_t sp = line.find(' ');
    tok[count++] = line.substr(0, sp);
    if (sp == std::string_view::npos) break;
    line.remove_prefix(sp + 1);
  }
  return count;
}

}  // namespace

int FindRegKey(const RegistryStore& s, int root, std::string_view path) {
  for (size_t i = 0; i < s.keys.size(); ++i)
    if (s.keys[i].root == root && Cp932EqualNoCase(s.keys[i].path, path)) return static_cast<int>(i);
  return -1;
}

int FindRegValue(const RegKey& k, std::string_view name) {
  for (size_t i = 0; i < k.values.size(); ++i)
    if (Cp932EqualNoCase(k.values[i].name, name)) return static_cast<int>(i);
  return -1;
}

int CreateRegKey(RegistryStore& s, int root, std::string_view path) {
  // Parents first, as the registry creates every missing level.
  size_t parent = FindLastBackslash(path);
  // For "A\B\C" this recursion adds "A", then "A\B". Adding keys can move the whole vector, so
  // pointers into s.keys do not outlast this call; hence the index as result.
  if (parent != std::string_view::npos) CreateRegKey(s, root, path.substr(0, parent));
  int i = FindRegKey(s, root, path);
  if (i >= 0) return i;
  RegKey k;
  k.root = root;
  k.path = std::string(path);
  s.keys.push_back(std::move(k));
  return static_cast<int>(s.keys.size() - 1);
}

bool DeleteRegKey(RegistryStore& s, int root, std::string_view path) {
  // The empty path is a root, which stays.
  if (path.empty() || FindRegKey(s, root, path) < 0) return false;
  std::vector<RegKey> kept;
  for (RegKey& k : s.keys) {
    bool doomed = k.root == root && (Cp932EqualNoCase(k.path, path) || UnderKey(k.path, path));
    if (!doomed) kept.push_back(std::move(k));
  }
  s.keys = std::move(kept);
  return true;
}

void SetRegValue(RegKey& k, std::string_view name, uint32_t type, const uint8_t* data, size_t size) {
  // A match in another case reuses the entry: the name keeps its first spelling, while type and
  // data are replaced.
  int i = FindRegValue(k, name);
  if (i < 0) {
    k.values.push_back(RegValue{std::string(name), type, {}});
    i = static_cast<int>(k.values.size() - 1);
  }
  RegValue& v = k.values[i];
  v.type = type;
  v.data.assign(data, data + size);
}

std::string SerializeRegistry(const RegistryStore& s) {
  std::string out = kHeader;
  out += '\n';
  for (const RegKey& k : s.keys) {
    out += "key " + std::to_string(k.root) + ' ';
    AppendEscaped(out, k.path);
    // The key's name as UTF-8, for the reader of this file only.
    std::string shown = Cp932ToUtf8(k.path);
    // A newline in a key's name would otherwise end the line early and leave a rest that the
    // parser refuses.
    for (char& c : shown)
      if (static_cast<uint8_t>(c) < 0x20) c = '?';
    // The two spaces before the # matter: they give the parser an empty fourth token in place of
    // part of the remark.
    out += "  # " + shown + '\n';
    for (const RegValue& v : k.values) {
      out += "value " + std::to_string(v.type) + ' ';
      AppendEscaped(out, v.name);
      out += ' ';
      if (v.data.empty()) out += '-';
      for (uint8_t b : v.data) {
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02X", b);
        out += hex;
      }
      out += '\n';
    }
  }
  return out;
}

bool ParseRegistry(std::string_view text, RegistryStore* out) {
  out->keys.clear();
  size_t nl = text.find('\n');
  std::string_view first = text.substr(0, nl);
  if (first != kHeader) return false;
  text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  RegKey* cur = nullptr;
  while (!text.empty()) {
    nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    std::string_view tok[4];
    size_t n = Tokens(line, tok, 4);
    if (n >= 3 && tok[0] == "key") {
      // One digit is enough for the seven roots; another character gives a number outside the
      // range and is refused below.
      int root = tok[1].size() == 1 ? tok[1][0] - '0' : -1;
      std::string path;
      if (root < 0 || root >= kRegRootCount || !Unescape(tok[2], &path)) return false;
      // cur points into the vector and would dangle once a key is added. Keys are added on this
      // line alone, which sets cur anew each time.
      cur = &out->keys[CreateRegKey(*out, root, path)];
    } else if (n >= 4 && tok[0] == "value") {
      if (!cur) return false;
      uint32_t type = 0;
      for (char c : tok[1]) {
        // The limit is tested before the multiplication, so type ends at 1000009 at most and
        // cannot overflow.
        if (c < '0' || c > '9' || type > 100000) return false;
        type = type * 10 + static_cast<uint32_t>(c - '0');
      }
      std::string name;
      std::vector<uint8_t> data;
      if (!Unescape(tok[2], &name) || !ParseHex(tok[3], &data)) return false;
      SetRegValue(*cur, name, type, data.data(), data.size());
    } else if (!line.empty()) {
      return false;
    }
  }
  return true;
}
