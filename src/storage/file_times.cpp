/*
 * Resolves script names to files and converts between host instants, FAT stamps and local civil
 * time. DataFileInfo does the directory search; SetLocalWriteTime expects a name already resolved
 * by it or built by CreatedName.
 */
#include "storage/file_times.h"

#include <cstring>

#include "formats/fat_time.h"
#include "runtime/engine.h"
#include "storage/file_access.h"

bool DataFileInfo(Engine& e, const char* name, FileInfo* out, char* found) {
  StorageState& s = e.storage;
  DiskFileSystem& fs = Files(e);
  if (std::strlen(name) >= kNameBuffer) return false;
  auto at = [&](const char* full) {
    if (!fs.Stat(full, out)) return false;
    if (found) CopyName(found, kNameBuffer, full);
    return true;
  };
  // Stat receives `out` on each try, so its contents count only when true is returned.
  if (HasBackslash(name)) return at(name);
  for (const char* dir : {s.cdrom_dir, s.install_dir, s.exe_dir}) {
    char full[kNameBuffer];
    // An unset directory, or one that makes the name too long, is passed over and the next is
    // tried.
    if (dir[0] && CombineName(full, dir, name) && at(full)) return true;
  }
  return at(name);
}

CivilTime LocalTime(Engine& e, int64_t seconds, int32_t ns) {
  CivilTime t;
  // Nanoseconds are cut to whole milliseconds: 123456789 becomes 123.
  WallTime w{seconds, ns / 1000000};
  // Without a working host conversion the time stays in UTC.
  if (!e.host.wall || !e.host.wall->ToLocal(w, &t)) t = CivilFromSeconds(seconds, w.millisecond);
  return t;
}

CivilTime MemberTime(const Engine& e, int index) {
  const ArchiveIndex& a = e.storage.archive.index;
  if (index < 0 || static_cast<size_t>(index) >= a.tags.size()) {
    CivilTime zero;
    zero.year = zero.month = zero.day_of_week = zero.day = 0;
    return zero;
  }
  return CivilFromFat(a.tags[static_cast<size_t>(index)].date, a.tags[static_cast<size_t>(index)].time);
}

bool SetLocalWriteTime(Engine& e, const char* name, const CivilTime& t) {
  FileInfo info;
  DiskFileSystem& fs = Files(e);
  if (!fs.Stat(name, &info) || info.directory) return false;
  WallTime w;
  bool ok = e.host.wall ? e.host.wall->FromLocal(t, &w) : SecondsFromCivil(t, &w.seconds);
  if (!ok) return false;
  // The access time just read is handed back, so only the write time changes.
  return fs.SetTimes(name, info.access_s, info.access_ns, w.seconds, w.millisecond * 1000000);
}

bool CreatedName(const Engine& e, const char* name, char* out) {
  const char* dir = e.storage.install_dir;
  if (HasBackslash(name) || !dir[0]) {
    if (std::strlen(name) >= kNameBuffer) return false;
    CopyName(out, kNameBuffer, name);
    return true;
  }
  return CombineName(out, dir, name);
}
