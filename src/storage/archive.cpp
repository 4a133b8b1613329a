/*
 * Opens, replaces and closes the one archive held in e.storage.archive. Two routes lead to an
 * index: a list file with an optional tag file beside the data file, or a directory inside the
 * data file itself, recognised by its trailer. Both parse into a local index and hand it to
 * Install, which closes the previous archive before it takes over the new handle. The state then
 * owns that handle until CloseArchive, and entry lookups go through the stored index.
 */
#include "storage/archive.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "storage/file_access.h"

namespace {

constexpr int kWarnRetry = kBoxRetryCancel | kBoxIconWarning;
constexpr char kTrailerOpen[] = "ZUB SYSTEM G-SYS";
constexpr char kTrailerClose[] = "zub system g-sys";

// Reads a whole file that is open as h; Retry reads again.
bool ReadWhole(Engine& e, int h, const char* name, std::vector<uint8_t>* out) {
  DiskFileSystem& fs = Files(e);
  for (;;) {
    uint64_t size = 0;
    // Each try measures and rewinds again, because a failed read may have moved the position.
    bool ok = fs.Size(h, &size) && size <= UINT32_MAX && fs.Seek(h, 0);
    if (ok) {
      try {
        out->assign(static_cast<size_t>(size), 0);
      } catch (const std::bad_alloc&) {
        // A size that cannot be allocated joins the read-error path, so the user gets the Retry
        // box instead of an exception.
        ok = false;
      }
    }
    if (ok && fs.Read(h, out->data(), out->size())) return true;
    out->clear();
    if (ErrorBox2(e, name, " が open できません", kWarnRetry) != kIdRetry) return false;
  }
}

bool EqualsNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  // True only when both strings ended together: "EXE" against "EXE2" leaves 0 against '2' and
  // fails.
  return *a == *b;
}

void Install(Engine& e, int handle, ArchiveIndex&& index) {
  // CloseArchive resets the whole state, so it must run before the new fields are set.
  CloseArchive(e);
  ArchiveState& a = e.storage.archive;
  a.open = true;
  a.handle = handle;
  a.index = std::move(index);
}

}  // namespace

void CloseArchive(Engine& e) {
  ArchiveState& a = e.storage.archive;
  CurrentFile& c = e.storage.current;
  // A current file inside the archive borrows the archive's handle, so it is forgotten before that
  // handle is closed. A current file on disk is left alone.
  if (c.in_archive) c = CurrentFile{};
  if (a.handle != kInvalidFile) Files(e).Close(a.handle);
  a = ArchiveState{};
}

int FindArchiveEntry(const Engine& e, const char* name) {
  const ArchiveState& a = e.storage.archive;
  if (!a.open) return -1;
  return FindArchiveEntry(a.index, name);
}

int OpenArchive(Engine& e, const char* data, const char* list, const char* tag, bool ask) {
  // The old archive goes first, so a missing list with ask false leaves no archive open, although
  // the result is 1.
  CloseArchive(e);
  DiskFileSystem& fs = Files(e);
  bool has_tag = tag && tag[0];
  for (;;) {
    std::vector<uint8_t> list_image, tag_image;
    int h = OpenDataFile(e, list, kFileAccessRead, true);
    if (h == kInvalidFile) {
      if (!ask) return 1;
      if (ErrorBox2(e, list, " が open できません", kWarnRetry) != kIdRetry) return 0;
      continue;
    }
    bool ok = ReadWhole(e, h, list, &list_image);
    fs.Close(h);
    if (!ok) return 0;
    if (has_tag) {
      for (;;) {
        h = OpenDataFile(e, tag, kFileAccessRead, true);
        if (h != kInvalidFile) break;
        if (!ask) return 1;  // no tag file: no archive at all
        if (ErrorBox2(e, tag, " が open できません", kWarnRetry) != kIdRetry) return 0;
      }
      ok = ReadWhole(e, h, tag, &tag_image);
      fs.Close(h);
      if (!ok) return 0;
    }
    // ask is not consulted here: once the list has been found, a missing data file brings up the
    // box in either case.
    for (;;) {
      h = OpenDataFile(e, data, kFileAccessRead, true);
      if (h != kInvalidFile) break;
      if (ErrorBox2(e, data, " が open できません", kWarnRetry) != kIdRetry) return 0;
    }
    uint64_t data_size = 0;
    ArchiveIndex index;
    std::string why;
    if (fs.Size(h, &data_size) && ParseArchiveList(list_image.data(), list_image.size(), tag_image.data(),
                                                   tag_image.size(), data_size, &index, &why)) {
      Install(e, h, std::move(index));
      return 1;
    }
    // A directory that does not fit the data file is damaged.
    fs.Close(h);
    LogWrite(e.log, LogLevel::kWarn, "archive: %s", why.c_str());
    // Retry goes round the outer loop and reads list, tag and data files anew, since any of them
    // may be the bad one.
    if (ErrorBox2(e, list, " が open できません", kWarnRetry) != kIdRetry) return 0;
  }
}

int OpenArchiveAppended(Engine& e, const char* path) {
  DiskFileSystem& fs = Files(e);
  int h = fs.Open(path, kFileAccessRead);
  if (h == kInvalidFile) return 0;
  uint64_t size = 0;
  uint8_t trailer[kArchiveTrailerSize];
  // The signature check shows nothing: such a file simply carries no archive.
  bool ok = fs.Size(h, &size) && size >= kArchiveTrailerSize;
  for (;;) {
    // A file shorter than the trailer leaves here with ok false, and the test below then stops
    // before it looks at the unfilled trailer bytes.
    if (!ok) break;
    if (fs.Seek(h, size - kArchiveTrailerSize) && fs.Read(h, trailer, sizeof(trailer))) break;
    if (ErrorBox2(e, path, " が open できません", kWarnRetry) != kIdRetry) {
      fs.Close(h);
      return 0;
    }
  }
  uint32_t zero = 0;
  if (ok) std::memcpy(&zero, trailer + 16, 4);
  // The 16-byte signatures stand at offsets 0 and 48, with four zero bytes at 16. Comparing 16
  // bytes leaves out the constants' terminators.
  if (!ok || std::memcmp(trailer, kTrailerOpen, 16) != 0 || std::memcmp(trailer + 48, kTrailerClose, 16) != 0 ||
      zero != 0) {
    fs.Close(h);
    return 0;
  }
  bool cancelled = false;
  // The parser reads through this. Every try seeks to the absolute offset, so Retry works after a
  // partial read. cancelled records that the user has already refused, which spares a second box
  // below.
  ArchiveReadAt read = [&](uint64_t offset, void* dst, size_t n) {
    for (;;) {
      if (fs.Seek(h, offset) && fs.Read(h, dst, n)) return true;
      if (ErrorBox2(e, path, " が open できません", kWarnRetry) != kIdRetry) {
        cancelled = true;
        return false;
      }
    }
  };
  for (;;) {
    ArchiveIndex index;
    std::string why;
    if (ParseArchiveAppended(size, read, &index, &why) && fs.Seek(h, 0)) {
      Install(e, h, std::move(index));
      return 1;
    }
    if (cancelled) break;
    LogWrite(e.log, LogLevel::kWarn, "archive: %s", why.c_str());
    if (ErrorBox2(e, path, " が open できません", kWarnRetry) != kIdRetry) break;
  }
  fs.Close(h);
  return 0;
}

int OpenArchiveAtStart(Engine& e, const char* exe_name, const char* data, const char* list, const char* tag) {
  // The unsigned cast keeps a Japanese lead byte, 0x80 or above, from counting as negative and so
  // as below 0x20. An empty name also names nothing.
  auto none = [](const char* name) { return static_cast<uint8_t>(name[0]) < 0x20; };
  if (EqualsNoCase(data, "EXE")) return OpenArchiveAppended(e, exe_name);
  if (none(data) || none(list)) return 1;
  return OpenArchive(e, data, list, none(tag) ? nullptr : tag, false);
}
