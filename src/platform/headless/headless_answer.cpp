/*
 * Turns the scripted answer string into HeadlessAnswer records. ParseAnswerList cuts the list at
 * commas and each item at plus signs, looks up the button name and hands the further pieces to
 * ParseField, which splits them at '=', identifies the control and decodes the value. The cutting
 * comes before the %-decoding, so an escaped comma or plus stays part of its value. The first bad
 * piece stops the parse with a message in error, and answers already appended stay in out.
 */
#include "platform/headless/headless_answer.h"

#include <cstdlib>
#include <cstring>

#include "platform/box_service.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const std::string& in, std::string* out) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      *out += in[i];
      continue;
    }
    // Both hex digits must lie within the string: "%2" at the end fails, while "%2C" gives 2 * 16
    // + 12 = 44, a comma.
    if (i + 2 >= in.size()) return false;
    int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    *out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

bool IsNumber(const std::string& s) {
  if (s.empty()) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  // A lone minus sign is not a number.
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

bool ParseField(const std::string& part, AnswerField* f, std::string* error) {
  // The first '=' separates name from value, so a text value may hold more of them unescaped.
  size_t eq = part.find('=');
  if (eq == std::string::npos) {
    *error = "answer field \"" + part + "\" has no value (text=, item=, slider=, check=)";
    return false;
  }
  std::string name = Lower(part.substr(0, eq));
  static const struct {
    const char* name;
    DialogControlKind kind;
  } kKinds[] = {{"text", DialogControlKind::kEdit},
                {"item", DialogControlKind::kCombo},
                {"slider", DialogControlKind::kSlider},
                {"check", DialogControlKind::kCheck}};
  bool known = false;
  for (const auto& k : kKinds) {
    size_t n = std::strlen(k.name);
    if (name.compare(0, n, k.name) != 0) continue;
    std::string digits = name.substr(n);
    // "slider3" leaves "3" and means the third slider; "slider" alone means the first. "slider0",
    // "slider-1" and "sliderx" match no kind and end as unknown.
    if (!digits.empty() && (!IsNumber(digits) || digits[0] == '-' || std::atoi(digits.c_str()) < 1)) continue;
    f->kind = k.kind;
    f->nth = digits.empty() ? 1 : std::atoi(digits.c_str());
    known = true;
    break;
  }
  if (!known) {
    *error = "unknown answer field \"" + name + "\" (text, item, slider, check, each with an optional number)";
    return false;
  }
  if (!Unescape(part.substr(eq + 1), &f->value)) {
    *error = "bad %-escape in answer field \"" + part + "\"";
    return false;
  }
  // Checked after decoding, so an escaped digit counts as well. A text value may be empty, a
  // number may not.
  if (f->kind != DialogControlKind::kEdit && !IsNumber(f->value)) {
    *error = "answer field \"" + name + "\" wants a number";
    return false;
  }
  return true;
}

}  // namespace

bool ParseAnswerList(const std::string& list, std::vector<HeadlessAnswer>* out, std::string* error) {
  static const struct {
    const char* name;
    int id;
  } kNames[] = {{"ok", kIdOk},         {"cancel", kIdCancel}, {"abort", kIdAbort}, {"retry", kIdRetry},
                {"ignore", kIdIgnore}, {"yes", kIdYes},       {"no", kIdNo}};
  if (list.empty()) return true;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // One past the end stops the loop. After a final comma start equals the size instead, which
    // gives one more, empty item.
    start = comma == std::string::npos ? list.size() + 1 : comma + 1;
    if (item.empty() && comma == std::string::npos && !out->empty()) break;  // a trailing comma
    size_t plus = item.find('+');
    std::string button = Lower(item.substr(0, plus));
    HeadlessAnswer a;
    for (const auto& n : kNames)
      if (button == n.name) a.button = n.id;
    if (!a.button) {
      *error = "unknown answer \"" + button + "\" (ok, cancel, abort, retry, ignore, yes, no)";
      return false;
    }
    while (plus != std::string::npos) {
      size_t next = item.find('+', plus + 1);
      AnswerField f;
      if (!ParseField(item.substr(plus + 1, next == std::string::npos ? std::string::npos : next - plus - 1), &f,
                      error))
        return false;
      a.fields.push_back(std::move(f));
      plus = next;
    }
    out->push_back(std::move(a));
  }
  return true;
}
