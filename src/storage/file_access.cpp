/*
 * Finds, opens, reads and writes the game's files by name, on disk or in the archive. One file at
 * a time is the current one in e.storage.current: OpenForRead or OpenForWrite sets it, ReadCurrent
 * and WriteCurrent work on it, and CloseCurrent or FinishWrite ends it. Names without a backslash
 * are looked up in the data directories first. Disk access goes through Files, which brings the
 * file system's roots up to date before it hands it out.
 */
#include "storage/file_access.h"

#include <cstring>
#include <string>

#include "platform/files/cp932_names.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "runtime/mode_stack.h"
#include "storage/archive.h"
#include "storage/registry.h"

namespace {

constexpr int kWarnRetry = kBoxRetryCancel | kBoxIconWarning;

// Ends what an earlier operation left as the current file. For an archive entry only the state is
// reset, because the handle belongs to the archive.
void EndStrayFile(Engine& e) {
  CurrentFile& c = e.storage.current;
  if (c.handle != kInvalidFile && !c.in_archive) {
    if (c.writing && !c.write_failed)
      Files(e).Close(c.handle);
    else if (c.writing)
      Files(e).Discard(c.handle);
    else
      Files(e).Close(c.handle);
  }
  c = CurrentFile{};
}

// The CD-ROM prompt as a modal box; 1 = OK.
int CdromPrompt(Engine& e) {
  StorageState& s = e.storage;
  // With a full mode stack the prompt still appears, only without the halt; halted makes the pop
  // below match the push.
  const bool halted = e.runtime.modes.top + 1 < kModeStackSize;
  // Neither can fail: there is room, and the pop takes the entry just pushed.
  if (halted) static_cast<void>(PushMode(e, RunModeId::kHalt));
  bool ok;
  if (e.hooks.cdrom_prompt) {
    ok = e.hooks.cdrom_prompt(e, s.cdrom_dir, sizeof(s.cdrom_dir));
  } else {
    std::string text = s.cdrom.label + "\r\n" + s.cdrom_dir;
    ok = e.host.boxes->MessageBox(text, s.cdrom.caption, kBoxOkCancel | kBoxIconQuestion) == kIdOk;
  }
  if (halted) static_cast<void>(PopMode(e));
  // The input that closed the box must not reach the game.
  HostEvent ev;
  while (e.host.events->TakeEvent(HostEventKind::kKeyDown, HostEventKind::kMouseUp, true, &ev)) {
  }
  if (FindRunModeHandler(e, RunModeId::kBoxRelease)) {
    // An overflow has stopped the program; the prompt's answer still counts.
    static_cast<void>(PushReleaseWait(e, RunModeId::kBoxRelease));
  }
  if (!ok) return 0;
  // A hook may have filled the buffer directly, and EnsureBackslash needs a terminated string.
  s.cdrom_dir[sizeof(s.cdrom_dir) - 1] = 0;
  EnsureBackslash(s.cdrom_dir, sizeof(s.cdrom_dir));
  const std::string& key = s.cdrom.registry_key;
  // The chosen directory is written to the registry only when a key is named; a first byte below
  // 0x20 names none.
  if (!key.empty() && static_cast<uint8_t>(key[0]) >= 0x20) RegSetString(e, key.c_str(), s.cdrom_dir);
  return 1;
}

int TryOpen(Engine& e, const char* dir, const char* name, int access) {
  // An unset directory is skipped; combined with the name it would give the bare name and try that
  // ahead of the later directories.
  if (!dir[0]) return kInvalidFile;
  char full[kNameBuffer];
  if (!CombineName(full, dir, name)) return kInvalidFile;
  return Files(e).Open(full, access);
}

}  // namespace

void CopyName(char* dst, size_t cap, const char* src) {
  if (cap == 0) return;
  size_t n = std::strlen(src);
  if (n > cap - 1) n = cap - 1;
  std::memmove(dst, src, n);
  dst[n] = 0;
}

bool CombineName(char* dst, const char* dir, const char* name) {
  size_t a = std::strlen(dir), b = std::strlen(name);
  // The extra 1 is the terminator. A path that is too long is refused, not cut, since a cut path
  // would name another file.
  if (a + b + 1 > kNameBuffer) return false;
  std::memcpy(dst, dir, a);
  std::memcpy(dst + a, name, b + 1);
  return true;
}

void EnsureBackslash(char* dir, size_t cap) {
  size_t n = std::strlen(dir);
  // n + 2 counts the new backslash and the terminator. The helper decides instead of a look at the
  // last byte, because 0x5C can be the second half of a CP932 character.
  if (EndsInBackslash(std::string_view(dir, n)) || n + 2 > cap) return;
  dir[n] = '\\';
  dir[n + 1] = 0;
}

void StripBackslash(char* dir) {
  size_t n = std::strlen(dir);
  if (EndsInBackslash(std::string_view(dir, n))) dir[n - 1] = 0;
}

void InitDataDirs(Engine& e) {
  StorageState& s = e.storage;
  s.cdrom_dir[0] = 0;
  s.install_dir[0] = 0;
  // Gives "C:\" for game drive 'C'. The two empty directories above drop out of the search in
  // OpenDataFile.
  s.exe_dir[0] = s.game_drive;
  s.exe_dir[1] = ':';
  s.exe_dir[2] = '\\';
  s.exe_dir[3] = 0;
}

void InitStorageRoots(Engine& e, const std::string& game_dir, const std::string& save_dir,
                      const CdromPromptTexts& cdrom) {
  StorageState& s = e.storage;
  s.game_dir = game_dir;
  s.save_dir = save_dir;
  s.cdrom = cdrom;
  InitDataDirs(e);
}

int OpenDataFile(Engine& e, const char* name, int access, bool prompt) {
  StorageState& s = e.storage;
  if (std::strlen(name) >= kNameBuffer) return kInvalidFile;
  // A name with a backslash already says where the file is, so neither the data directories nor
  // the prompt applies.
  if (HasBackslash(name)) return Files(e).Open(name, access);
  // The first hit wins, so a file in the CD-ROM directory hides one of the same name in the other
  // two; the bare name comes last.
  for (const char* dir : {s.cdrom_dir, s.install_dir, s.exe_dir}) {
    int h = TryOpen(e, dir, name, access);
    if (h != kInvalidFile) return h;
  }
  int h = Files(e).Open(name, access);
  if (h != kInvalidFile || !prompt || !s.cdrom_dir[0]) return h;
  // Each OK may have changed cdrom_dir, and only that directory is tried again; the loop ends when
  // the file is found or the prompt is cancelled.
  while (CdromPrompt(e)) {
    h = TryOpen(e, s.cdrom_dir, name, access);
    if (h != kInvalidFile) return h;
  }
  return kInvalidFile;
}

int OpenForRead(Engine& e, const char* name, uint32_t* size) {
  EndStrayFile(e);
  CurrentFile& c = e.storage.current;
  CopyName(c.name, sizeof(c.name), name);
  DiskFileSystem& fs = Files(e);
  for (;;) {
    // A file on disk comes before an archive entry of the same name. The CD-ROM prompt is off
    // because the archive has not been searched yet.
    int h = OpenDataFile(e, name, kFileAccessRead, false);
    if (h != kInvalidFile) {
      uint64_t n = 0;
      if (!fs.Size(h, &n) || n > UINT32_MAX || !fs.Seek(h, 0)) {
        fs.Close(h);
        return -1;
      }
      c.handle = h;
      c.start = 0;
      *size = static_cast<uint32_t>(n);
      return 0;
    }
    int index = FindArchiveEntry(e, name);
    if (index >= 0) {
      const ArchiveEntry& entry = e.storage.archive.index.entries[index];
      // The entry is read through the archive's own handle, so start holds its offset there and
      // the handle is positioned at it. in_archive keeps that handle from being closed with the
      // current file.
      c.in_archive = true;
      c.handle = e.storage.archive.handle;
      c.start = entry.offset;
      *size = entry.length;
      return fs.Seek(c.handle, entry.offset) ? 0 : -1;
    }
    if (ErrorBox2(e, name, " が open できません", kWarnRetry) != kIdRetry) return -1;
  }
}

int ReadCurrent(Engine& e, void* buffer, uint32_t count) {
  CurrentFile& c = e.storage.current;
  DiskFileSystem& fs = Files(e);
  uint64_t pos = 0;
  // The position is noted before the read so that Retry can return to it after a partial read; if
  // it is unknown, Retry asks for it again first.
  bool have_pos = fs.Tell(c.handle, &pos);
  for (;;) {
    if (have_pos && fs.Read(c.handle, buffer, count)) return 1;
    if (ErrorBox2(e, c.name, " が読み込めません", kWarnRetry) != kIdRetry) return 0;
    have_pos = have_pos ? fs.Seek(c.handle, pos) : fs.Tell(c.handle, &pos);
  }
}

int CloseCurrent(Engine& e) {
  CurrentFile& c = e.storage.current;
  if (c.in_archive) {
    c.in_archive = false;
    c.handle = kInvalidFile;
  }
  EndStrayFile(e);
  return 1;
}

int ReadFileInto(Engine& e, const char* name, void* buffer, size_t cap, uint32_t skip, uint32_t maximum) {
  uint32_t size = 0;
  if (OpenForRead(e, name, &size) != 0) return 0;
  CurrentFile& c = e.storage.current;
  if (skip) {
    // skip counts from the start of the file, which for an archive entry lies at c.start within
    // the archive.
    while (!Files(e).Seek(c.handle, c.start + skip)) {
      if (ErrorBox2(e, name, " が open できません", kWarnRetry) != kIdRetry) {
        CloseCurrent(e);
        return 0;
      }
    }
    size = skip < size ? size - skip : 0;
  }
  // A maximum of 0 sets no limit. With 1000 bytes, skip 200, maximum 500 and cap 300, size goes
  // 800, 500, 300. Skipping past the end leaves 0, which reads nothing and still returns 1.
  if (maximum && maximum < size) size = maximum;
  if (size > cap) size = static_cast<uint32_t>(cap);
  int ok = size ? ReadCurrent(e, buffer, size) : 1;
  CloseCurrent(e);
  return ok;
}

int CreateDataFile(Engine& e, const char* name) {
  StorageState& s = e.storage;
  if (std::strlen(name) >= kNameBuffer) return kInvalidFile;
  // New files with a bare name go to the install directory when one is set; the CD-ROM directory,
  // first when opening, plays no part here.
  if (!HasBackslash(name) && s.install_dir[0]) {
    char full[kNameBuffer];
    if (!CombineName(full, s.install_dir, name)) return kInvalidFile;
    return Files(e).Create(full);
  }
  return Files(e).Create(name);
}

int OpenForWrite(Engine& e, const char* name, bool ask) {
  EndStrayFile(e);
  CurrentFile& c = e.storage.current;
  CopyName(c.name, sizeof(c.name), name);
  for (;;) {
    int h = CreateDataFile(e, name);
    if (h != kInvalidFile) {
      c.handle = h;
      c.writing = true;
      return 0;
    }
    if (!ask || ErrorBox2(e, name, " が create できません", kWarnRetry) != kIdRetry) return -1;
  }
}

int WriteCurrent(Engine& e, const void* buffer, uint32_t count, bool ask) {
  CurrentFile& c = e.storage.current;
  for (;;) {
    if (c.writing && !c.write_failed && Files(e).Write(c.handle, buffer, count)) return 1;
    if (!c.writing || c.write_failed || !ask || ErrorBox2(e, c.name, " が書き込めません", kWarnRetry) != kIdRetry) {
      // The failure sticks: later writes to this file fail at once without a box, and FinishWrite
      // discards it.
      c.write_failed = true;
      return 0;
    }
  }
}

int FinishWrite(Engine& e, bool ask) {
  CurrentFile& c = e.storage.current;
  DiskFileSystem& fs = Files(e);
  int ok = 0;
  if (c.writing && !c.write_failed) {
    for (;;) {
      if (fs.Commit(c.handle)) {
        ok = 1;
        break;
      }
      if (!ask || ErrorBox2(e, c.name, " が書き込めません", kWarnRetry) != kIdRetry) break;
    }
  }
  if (!ok) fs.Discard(c.handle);
  // Commit or Discard has dealt with the handle, so the state is cleared before EndStrayFile could
  // touch it again.
  c = CurrentFile{};
  return ok;
}

int WriteWholeFile(Engine& e, const char* name, const void* buffer, uint32_t count, bool ask) {
  if (OpenForWrite(e, name, ask) != 0) {
    CloseCurrent(e);
    return 0;
  }
  // The result can be ignored, because a failed write sets write_failed and FinishWrite then
  // returns 0.
  WriteCurrent(e, buffer, count, ask);
  return FinishWrite(e, ask);
}

int ExistsOnDisk(Engine& e, const char* name) {
  int h = OpenDataFile(e, name, kFileAccessRead, false);
  if (h == kInvalidFile) return 0;
  Files(e).Close(h);
  return 1;
}

int ExistsInArchive(Engine& e, const char* name) { return FindArchiveEntry(e, name) >= 0 ? 1 : 0; }

int FileExists(Engine& e, const char* name) { return ExistsOnDisk(e, name) || ExistsInArchive(e, name); }

// Creates a file system on first use unless one is already set, then compares its roots with the
// storage state. Code that changes a directory or drive in the state therefore need not notify
// anyone, but the change reaches the file system only at the next call.
DiskFileSystem& Files(Engine& e) {
  StorageState& s = e.storage;
  if (!s.fs) {
    s.owned_fs = std::make_unique<DiskFileSystem>();
    s.fs = s.owned_fs.get();
  }
  const FileRoots& now = s.fs->roots();
  bool same = now.game_dir == s.game_dir && now.save_dir == s.save_dir && now.game_drive == s.game_drive &&
              now.cwd == s.current_dir;
  for (int i = 0; same && i < 26; ++i) same = now.drive[i] == s.drive_dir[i];
  if (!same) {
    FileRoots roots;
    roots.game_dir = s.game_dir;
    roots.save_dir = s.save_dir;
    roots.game_drive = s.game_drive;
    roots.cwd = s.current_dir;
    for (int i = 0; i < 26; ++i) roots.drive[i] = s.drive_dir[i];
    s.fs->SetRoots(roots);
  }
  return *s.fs;
}

std::string RegistryFilePath(const Engine& e) {
  // Without a save directory the path stays empty; otherwise it would become "/registry.txt", at
  // the root of the host's disk.
  return e.storage.save_dir.empty() ? std::string() : e.storage.save_dir + "/registry.txt";
}
