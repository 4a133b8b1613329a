/*
 * Serves the game's file calls from two layers of real directories: a base that holds the game's
 * own files and an overlay that takes what the game writes and hides base files of the same name.
 * A game name is split into a pair of roots and components, and each component is matched without
 * case against cached directory listings, so code that adds, renames or removes entries has to
 * call Forget. New files grow in a temporary beside their target and are renamed into place by
 * Commit or Close. Handles are indexes into one fixed table.
 */
#include "platform/files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/cp932_names.h"
#include "platform/files/sandbox_path.h"
#include "platform/text_codec.h"

namespace {

// Listing leaves out names with this prefix, so lookups and enumerations do not find unfinished
// files.
constexpr char kTempPrefix[] = ".qelbo-tmp-";

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  return true;
}

bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A rename survives a power loss only once its directory is on disk too. Failure is ignored,
// because the rename has already happened by then.
void SyncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Makes each prefix in turn: for /a/b an empty one, which is skipped, then /a, then /a/b. An entry
// that exists counts as made even if it is a file, so the stat at the end decides.
bool MakeDirs(const std::string& path) {
  if (path.empty()) return false;
  std::string cur;
  size_t i = 0;
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    cur = path.substr(0, slash);
    if (!cur.empty() && ::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
    i = slash + 1;
  }
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The pid of a temporary's name ".qelbo-tmp-<pid>-<n>", or 0 when the
// name is not one.
pid_t TempOwner(std::string_view name) {
  if (name.rfind(kTempPrefix, 0) != 0) return 0;
  name.remove_prefix(sizeof kTempPrefix - 1);
  size_t dash = name.find('-');
  // At most nine digits keep the number within a 32-bit pid. An empty pid or an empty serial is
  // refused.
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == name.size()) return 0;
  long pid = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i == dash) continue;
    if (name[i] < '0' || name[i] > '9') return 0;
    if (i < dash) pid = pid * 10 + (name[i] - '0');
  }
  return static_cast<pid_t>(pid);
}

// A process of another user answers EPERM: it lives, so its files stay.
bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Gathers subdirectories and visits them after closing this one, so the recursion holds a single
// directory open at a time. Returns the number of files removed.
int RemoveStaleIn(const std::string& dir, int depth) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  std::vector<std::string> subdirs;
  while (dirent* ent = ::readdir(d)) {
    std::string_view n = ent->d_name;
    if (n == "." || n == "..") continue;
    std::string path = dir + '/' + ent->d_name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      subdirs.push_back(std::move(path));
    } else if (S_ISREG(st.st_mode)) {
      pid_t pid = TempOwner(n);
      // TempOwner answers 0 for other names, and kill would take 0 as the caller's process group
      // rather than as a process.
      if (pid > 0 && ProcessGone(pid) && ::unlink(path.c_str()) == 0) ++removed;
    }
  }
  ::closedir(d);
  // Symbolic links are never followed, and the depth is bounded.
  if (depth < 8)
    for (const std::string& sub : subdirs) removed += RemoveStaleIn(sub, depth + 1);
  return removed;
}

}  // namespace

DiskFileSystem::DiskFileSystem() = default;

// Files still being created are dropped with their temporaries, not committed, so their targets
// keep the content they had.
DiskFileSystem::~DiskFileSystem() {
  for (int h = 0; h < kMaxOpenFiles; ++h)
    if (files_[h].fd >= 0) Discard(h);
}

// Equal roots keep the cached listings; a change drops them all. Open handles are not touched.
void DiskFileSystem::SetRoots(const FileRoots& roots) {
  if (roots == roots_) return;
  roots_ = roots;
  listings_.clear();
}

// Works on the text alone and does not look at the disk. "\SAVE\.\A.DAT. " becomes the components
// SAVE and A.DAT on the game's drive.
bool DiskFileSystem::Split(std::string_view name, ResolvedName* out) const {
  char drive = roots_.game_drive;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    // Clearing bit 0x20 makes the letter upper case ('d', 0x64, becomes 'D', 0x44), so the table
    // index for a named drive lies between 0 and 25.
    drive = static_cast<char>(name[0] & ~0x20);
    name.remove_prefix(2);
  } else if (name.size() >= 2 && (name[0] == '\\' || name[0] == '/') && (name[1] == '\\' || name[1] == '/')) {
    return false;  // network names do not exist here
  } else if ((name.empty() || (name[0] != '\\' && name[0] != '/')) && !roots_.cwd.empty()) {
    // A relative name starts from the current directory.
    std::string full = roots_.cwd + '\\' + std::string(name);
    // The current directory has to begin with a drive or a separator, or this call would repeat
    // without end.
    return Split(full, out);
  }
  if (drive == (roots_.game_drive & ~0x20)) {
    out->base = roots_.game_dir;
    out->overlay = roots_.save_dir;
  } else {
    const std::string& dir = roots_.drive[drive - 'A'];
    if (dir.empty()) return false;
    out->base = dir;
    // Each other drive writes to a folder of its own: drive D to drive-D inside the save
    // directory.
    out->overlay = roots_.save_dir.empty() ? std::string() : roots_.save_dir + "/drive-" + drive;
  }
  if (out->base.empty()) return false;
  out->components.clear();
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    bool end = i == name.size();
    // The trail byte is skipped because it may have the value of a backslash and would cut the
    // character in two.
    if (!end && IsCp932Lead(name[i]) && i + 1 < name.size()) {
      ++i;
      continue;
    }
    if (!end && name[i] != '\\' && name[i] != '/') continue;
    std::string comp(name.substr(start, i - start));
    start = i + 1;
    if (comp == ".") continue;
    if (comp == "..") {
      // Nothing lies above a drive's root: such a name leaves the game's world.
      if (out->components.empty()) return false;
      out->components.pop_back();
      continue;
    }
    // Windows ignores trailing dots and spaces of a name.
    while (!comp.empty() && (comp.back() == '.' || comp.back() == ' ')) comp.pop_back();
    // Empty after a doubled or trailing separator, or when the name was only dots such as "...".
    if (comp.empty()) continue;
    // A NUL would end the path early in the system calls, which would then act on another name
    // than the one checked here.
    if (comp.find('\0') != std::string::npos || comp.size() > kMaxNameComponent) return false;
    out->components.push_back(std::move(comp));
  }
  return true;
}

// Names are read once and kept, sorted for the binary search in FindEntry, until Forget, SetRoots
// or a sweep of stale temporaries drops them. A directory that cannot be opened is cached as
// empty, so creating it later must drop that entry too. The returned reference ends with its
// entry.
const std::vector<std::string>& DiskFileSystem::Listing(const std::string& dir) {
  auto it = listings_.find(dir);
  if (it != listings_.end()) return it->second;
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* ent = ::readdir(d)) {
      std::string n = ent->d_name;
      if (n == "." || n == ".." || n.rfind(kTempPrefix, 0) == 0) continue;
      names.push_back(std::move(n));
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return listings_.emplace(dir, std::move(names)).first->second;
}

// Drops the parent's listing, where the path's own name appears, and the path's listing in case it
// is a directory.
void DiskFileSystem::Forget(const std::string& path) {
  listings_.erase(DirOf(path));
  listings_.erase(path);
}

// Tries the exact bytes, then the name as UTF-8, then a scan that ignores ASCII case. In that scan
// the first name in byte order wins: SAVE.DAT finds Save.dat before sAVE.DAT.
bool DiskFileSystem::FindEntry(const std::string& dir, const std::string& component, std::string* entry) {
  const std::vector<std::string>& names = Listing(dir);
  if (std::binary_search(names.begin(), names.end(), component)) {
    *entry = component;
    return true;
  }
  std::string utf8 = IsAscii(component) ? component : Cp932ToUtf8(component);
  if (utf8 != component && std::binary_search(names.begin(), names.end(), utf8)) {
    *entry = utf8;
    return true;
  }
  for (const std::string& n : names) {
    // Names on disk may be UTF-8 or raw CP932, and each comparison covers one of the two.
    if (AsciiEqualNoCase(n, utf8) || Cp932EqualNoCase(n, component)) {
      *entry = n;
      return true;
    }
  }
  return false;
}

// Replaces each component by its spelling on disk, so DATA, A.DAT may give root/data/a.dat.
// Without components the result is the root itself, whether or not it exists, so callers test the
// type. On failure path is left alone.
bool DiskFileSystem::Walk(const std::string& root, const std::vector<std::string>& comps, std::string* path) {
  std::string cur = root;
  for (const std::string& c : comps) {
    std::string entry;
    if (!FindEntry(cur, c, &entry)) return false;
    cur += '/';
    cur += entry;
  }
  // A symbolic link that points out of the mount is not the game's.
  if (!comps.empty() && !StaysInside(root, cur)) return false;
  *path = cur;
  return true;
}

// Merges the subfolders of both layers, overlay first, and drops a name already taken in another
// case. Since lstat does not follow links, linked folders are left out.
std::vector<std::string> DiskFileSystem::ListFolders(std::string_view name) {
  std::vector<std::string> out;
  if (name.empty()) {
    for (int i = 0; i < 26; ++i) {
      char letter = static_cast<char>('A' + i);
      if (letter == (roots_.game_drive & ~0x20) || !roots_.drive[i].empty())
        out.push_back(std::string(1, letter) + ':');
    }
    return out;
  }
  ResolvedName r;
  if (!Split(name, &r)) return out;
  for (int pass = 0; pass < 2; ++pass) {
    const std::string& root = pass == 0 ? r.overlay : r.base;
    std::string dir;
    if (root.empty() || !Walk(root, r.components, &dir)) continue;
    for (const std::string& n : Listing(dir)) {
      // The overlay's own folders of the other drives are not the game's.
      if (pass == 0 && r.components.empty() && n.rfind("drive-", 0) == 0) continue;
      struct stat st;
      if (::lstat((dir + '/' + n).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
      std::string game = IsAscii(n) ? n : Utf8ToCp932(n);
      bool seen = false;
      for (const std::string& o : out) seen = seen || Cp932EqualNoCase(o, game);
      if (!seen) out.push_back(std::move(game));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The overlay is asked first, so a written copy hides the original. A folder of that name in the
// overlay does not hide a base file, because only regular files count.
bool DiskFileSystem::ResolveExisting(std::string_view name, std::string* path) {
  ResolvedName r;
  if (!Split(name, &r) || r.components.empty()) return false;
  std::string p;
  if (!r.overlay.empty() && Walk(r.overlay, r.components, &p) && IsRegularFile(p)) {
    *path = p;
    return true;
  }
  if (Walk(r.base, r.components, &p) && IsRegularFile(p)) {
    *path = p;
    return true;
  }
  return false;
}

bool DiskFileSystem::MakeOverlayRoot(const std::string& overlay) {
  struct stat st;
  if (::stat(overlay.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  bool ok = MakeDirs(overlay);
  // An earlier lookup may have cached the absent directory as empty.
  Forget(overlay);
  return ok;
}

// Gives the overlay path for a new entry and makes parent folders that so far exist only in the
// base. cur_o and cur_b descend together; once the base lacks a folder, base_ok stays false and
// the overlay alone must have the rest. With DATA only in the base, \DATA\NEW.DAT makes DATA in
// the overlay and gives the path of NEW.DAT inside it. A parent found in neither layer fails.
bool DiskFileSystem::ResolveForCreate(std::string_view name, std::string* path) {
  ResolvedName r;
  if (!Split(name, &r) || r.components.empty() || r.overlay.empty()) return false;
  if (!MakeOverlayRoot(r.overlay)) return false;
  std::string cur_o = r.overlay, cur_b = r.base;
  bool base_ok = true;
  for (size_t i = 0; i + 1 < r.components.size(); ++i) {
    const std::string& c = r.components[i];
    std::string eo, eb;
    bool in_base = base_ok && FindEntry(cur_b, c, &eb);
    if (FindEntry(cur_o, c, &eo)) {
      cur_o += '/' + eo;
      // Tested at every level, so that no folder is made beyond a link that leads out of the
      // overlay.
      if (!StaysInside(r.overlay, cur_o)) return false;
    } else if (in_base) {
      // Mirror the game's directory in the overlay.
      std::string dir = cur_o + '/' + eb;
      if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
      Forget(dir);
      cur_o = dir;
    } else {
      return false;
    }
    if (in_base)
      cur_b += '/' + eb;
    else
      base_ok = false;
  }
  const std::string& last = r.components.back();
  std::string entry;
  // Reusing the spelling found makes SAVE.DAT replace an existing save.dat instead of adding a
  // second file that differs only in case.
  if (FindEntry(cur_o, last, &entry) || (base_ok && FindEntry(cur_b, last, &entry))) {
    *path = cur_o + '/' + entry;
  } else {
    std::string utf8 = IsAscii(last) ? last : Cp932ToUtf8(last);
    *path = cur_o + '/' + utf8;
  }
  return true;
}

// A slot is free while its fd is negative. It is not reserved here: it stays free until the caller
// fills it.
int DiskFileSystem::Slot() {
  for (int h = 0; h < kMaxOpenFiles; ++h)
    if (files_[h].fd < 0) return h;
  return kInvalidFile;
}

bool DiskFileSystem::IsOpen(int h) const { return h >= 0 && h < kMaxOpenFiles && files_[h].fd >= 0; }

// Holds the entire file in memory. The copy appears complete or not at all, because the writer
// renames it into place.
bool DiskFileSystem::CopyFile(const std::string& from, const std::string& to) {
  std::vector<uint8_t> data;
  if (!ReadHostFile(from, &data)) return false;
  return WriteHostFileAtomic(to, data.data(), data.size());
}

// Opens existing files only. Reading takes whichever layer has the file; read-write access needs
// an overlay, and a base file is copied there at once, before the first write.
int DiskFileSystem::Open(std::string_view name, int access) {
  std::string path;
  if (!ResolveExisting(name, &path) || FailOpen(path)) return kInvalidFile;
  int h = Slot();
  if (h < 0) return kInvalidFile;
  int flags = O_RDONLY;
  if (access == kFileAccessReadWrite) {
    flags = O_RDWR;
    ResolvedName r;
    if (!Split(name, &r) || r.overlay.empty()) return kInvalidFile;
    // The slash belongs to the comparison, so /save2/x does not pass for a file inside /save.
    if (path.compare(0, r.overlay.size() + 1, r.overlay + '/') != 0) {
      // Never write the game's own files: work on a copy in the overlay.
      std::string copy;
      // CopyFile reads through ReadHostFile, which borrows the lowest free slot, the same h chosen
      // above, and empties it before returning, so h is still free.
      if (!ResolveForCreate(name, &copy) || !CopyFile(path, copy)) return kInvalidFile;
      path = copy;
    }
  }
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return kInvalidFile;
  struct stat st;
  // Asking the descriptor rather than the path leaves no gap in which the file could be exchanged.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kInvalidFile;
  }
  files_[h] = OpenFile{fd, path, std::string(), false};
  return h;
}

// The target keeps its old content until Commit renames the temporary over it. The descriptor is
// write-only, so Read on this handle fails.
int DiskFileSystem::Create(std::string_view name) {
  std::string target;
  if (!ResolveForCreate(name, &target) || FailCreate(target)) return kInvalidFile;
  int h = Slot();
  if (h < 0) return kInvalidFile;
  // The temporary shares the target's directory because a rename cannot cross file systems. Pid 42
  // and serial 1 give .qelbo-tmp-42-1, the form TempOwner reads.
  std::string temp =
      DirOf(target) + '/' + kTempPrefix + std::to_string(::getpid()) + '-' + std::to_string(++temp_serial_);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return kInvalidFile;
  files_[h] = OpenFile{fd, temp, target, true};
  return h;
}

// True only when all count bytes arrived. An early end of file gives false, with dst partly filled
// and the position moved.
bool DiskFileSystem::Read(int h, void* dst, size_t count) {
  if (!IsOpen(h) || FailRead(files_[h].created ? files_[h].target : files_[h].path)) return false;
  auto* p = static_cast<uint8_t*>(dst);
  while (count > 0) {
    ssize_t n = ::read(files_[h].fd, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// When WriteRoom grants less than count, that part is still written and the result is false, as on
// a disk that fills up.
bool DiskFileSystem::WriteAll(int fd, const std::string& path, const void* src, size_t count) {
  size_t room = WriteRoom(path, count);
  auto* p = static_cast<const uint8_t*>(src);
  size_t left = std::min(room, count);
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return room >= count;
}

// After a failure the position returns to where the write began, and a temporary is also cut to
// that length. In a file opened in place, bytes already overwritten stay changed.
bool DiskFileSystem::Write(int h, const void* src, size_t count) {
  if (!IsOpen(h)) return false;
  OpenFile& f = files_[h];
  off_t start = ::lseek(f.fd, 0, SEEK_CUR);
  if (start < 0) return false;
  if (WriteAll(f.fd, f.created ? f.target : f.path, src, count)) return true;
  if (f.created) (void)!::ftruncate(f.fd, start);
  ::lseek(f.fd, start, SEEK_SET);
  return false;
}

bool DiskFileSystem::Seek(int h, uint64_t pos) {
  // off_t is signed, so larger positions are refused before the cast.
  if (!IsOpen(h) || pos > static_cast<uint64_t>(INT64_MAX)) return false;
  return ::lseek(files_[h].fd, static_cast<off_t>(pos), SEEK_SET) >= 0;
}

bool DiskFileSystem::Size(int h, uint64_t* size) {
  if (!IsOpen(h)) return false;
  struct stat st;
  if (::fstat(files_[h].fd, &st) != 0) return false;
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

// The data is synced before the rename, so after a crash the target is the old file or the
// complete new one, not a part. When the sync or the rename fails, the handle stays open and the
// caller still has to Close or Discard it.
bool DiskFileSystem::Commit(int h) {
  if (!IsOpen(h)) return false;
  OpenFile& f = files_[h];
  if (!f.created) return Close(h);
  if (FailCommit(f.target) || ::fsync(f.fd) != 0) return false;
  if (::rename(f.path.c_str(), f.target.c_str()) != 0) return false;
  ::close(f.fd);
  SyncDir(DirOf(f.target));
  Forget(f.target);
  files_[h] = OpenFile{};
  return true;
}

// A created file is committed; if that fails, its temporary is removed and the target stays as it
// was. Commit calls back here only for files that were not created, so the two do not loop.
bool DiskFileSystem::Close(int h) {
  if (!IsOpen(h)) return false;
  if (files_[h].created) {
    if (Commit(h)) return true;
    Discard(h);
    return false;
  }
  ::close(files_[h].fd);
  files_[h] = OpenFile{};
  return true;
}

bool DiskFileSystem::Tell(int h, uint64_t* pos) {
  if (!IsOpen(h)) return false;
  off_t p = ::lseek(files_[h].fd, 0, SEEK_CUR);
  if (p < 0) return false;
  *pos = static_cast<uint64_t>(p);
  return true;
}

void DiskFileSystem::Discard(int h) {
  if (!IsOpen(h)) return;
  // A copy, because the path is still needed once the slot is emptied.
  OpenFile f = files_[h];
  files_[h] = OpenFile{};
  ::close(f.fd);
  if (f.created) ::unlink(f.path.c_str());
}

bool DiskFileSystem::Exists(std::string_view name) {
  std::string path;
  return ResolveExisting(name, &path);
}

// Removes the overlay's file only. If the base has one of the same name, the name finds that file
// again afterwards; a file that exists only in the base gives false.
bool DiskFileSystem::Delete(std::string_view name) {
  ResolvedName r;
  std::string path;
  if (!Split(name, &r) || r.overlay.empty() || r.components.empty()) return false;
  if (!Walk(r.overlay, r.components, &path) || !IsRegularFile(path)) return false;
  bool ok = ::unlink(path.c_str()) == 0;
  Forget(path);
  return ok;
}

// A folder that exists only in the base is made in the overlay and counts as success; one already
// in the overlay gives false.
bool DiskFileSystem::MakeDir(std::string_view name) {
  std::string path;
  if (!ResolveForCreate(name, &path)) return false;
  bool ok = ::mkdir(path.c_str(), 0755) == 0;
  Forget(path);
  return ok;
}

// Borrows a handle slot so that the bytes go through Read, and therefore fails when the table is
// full. The slot is emptied before the descriptor is closed, so nothing closes it twice.
bool DiskFileSystem::ReadHostFile(const std::string& path, std::vector<uint8_t>* out) {
  if (FailOpen(path)) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    out->resize(static_cast<size_t>(st.st_size));
    int h = Slot();
    if (h < 0) {
      ok = false;
    } else {
      files_[h] = OpenFile{fd, path, std::string(), false};
      ok = Read(h, out->data(), out->size());
      files_[h] = OpenFile{};
    }
  }
  ::close(fd);
  return ok;
}

// A failure at any step before the rename takes effect removes the temporary and leaves an
// existing file at path whole.
bool DiskFileSystem::WriteHostFileAtomic(const std::string& path, const void* data, size_t size) {
  std::string dir = DirOf(path);
  if (!MakeDirs(dir) || FailCreate(path)) return false;
  // MakeDirs may just have created this directory, which listings cached earlier do not show.
  Forget(dir);
  std::string temp = dir + '/' + kTempPrefix + std::to_string(::getpid()) + '-' + std::to_string(++temp_serial_);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, path, data, size) && !FailCommit(path) && ::fsync(fd) == 0;
  // close stands first so that the descriptor is released even when an earlier step failed.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncDir(dir);
  Forget(path);
  return true;
}

bool DiskFileSystem::HostFileExists(const std::string& path) const { return IsRegularFile(path); }

bool DiskFileSystem::RenameHostFile(const std::string& from, const std::string& to) {
  bool ok = ::rename(from.c_str(), to.c_str()) == 0;
  Forget(from);
  Forget(to);
  return ok;
}

// Joins a readable slug and eight hex digits of a hash that tells apart games with equal slugs.
// /games/My Game with stem molpe gives my-game-molpe, a dash and the hash; the same directory and
// stem give the same id again.
std::string GameId(std::string_view canonical_dir, std::string_view stem) {
  // Readable part: the directory's own name and the stem, made safe.
  while (canonical_dir.size() > 1 && canonical_dir.back() == '/') canonical_dir.remove_suffix(1);
  std::string_view dir_name = canonical_dir;
  if (size_t slash = dir_name.rfind('/'); slash != std::string_view::npos) dir_name.remove_prefix(slash + 1);
  std::string slug;
  auto add = [&slug](std::string_view part) {
    for (char c : part) {
      bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
      if (keep) {
        slug += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
      } else if (!slug.empty() && slug.back() != '-') {
        slug += '-';
      }
      // Tested after adding, so a first part of 40 characters still lets one character of the stem
      // in: the slug reaches 42 at most and the id 51, within ValidGameId's 100.
      if (slug.size() >= 40) break;
    }
    if (!slug.empty() && slug.back() != '-') slug += '-';
  };
  add(dir_name);
  add(stem);
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  if (slug.empty()) slug = "game";
  // FNV-1a over the directory, a separator and the stem in ASCII lower case:
  // names match without regard to case, so MOLPE.EXE and molpe.cfg are one game.
  uint32_t h = 2166136261u;
  auto mix = [&h](std::string_view s) {
    for (char c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      h ^= static_cast<uint8_t>(c);
      h *= 16777619u;
    }
  };
  mix(canonical_dir);
  // Keeps "ab", "c" apart from "a", "bc". The length is given because the literal would otherwise
  // read as empty.
  mix(std::string_view("\0", 1));
  mix(stem);
  char hex[9];
  std::snprintf(hex, sizeof(hex), "%08x", h);
  return slug + '-' + hex;
}

// The id becomes one folder name in DefaultSaveDir, so separators and the names "." and ".." are
// refused.
bool ValidGameId(std::string_view id) {
  if (id.empty() || id.size() > 100 || id == "." || id == "..") return false;
  for (char c : id) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string DefaultSaveDir(const std::string& game_id) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  // A relative XDG_DATA_HOME is ignored. Without a usable HOME the path starts at the current
  // directory.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && home[0] ? home : ".") + "/.local/share";
  }
  return base + "/qelbo/" + game_id;
}

int DiskFileSystem::RemoveStaleTemporaries(const std::string& dir) {
  if (dir.empty()) return 0;
  int removed = RemoveStaleIn(dir, 0);
  if (removed > 0) listings_.clear();
  return removed;
}

namespace {

bool InfoOf(const std::string& path, FileInfo* out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  // Devices, pipes and sockets are not reported to the game.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
  FileInfo i;
  i.directory = S_ISDIR(st.st_mode);
  i.read_only = (st.st_mode & S_IWUSR) == 0;
  i.size = i.directory ? 0 : static_cast<uint64_t>(st.st_size);
  i.write_s = st.st_mtim.tv_sec;
  i.write_ns = static_cast<int32_t>(st.st_mtim.tv_nsec);
  i.access_s = st.st_atim.tv_sec;
  i.access_ns = static_cast<int32_t>(st.st_atim.tv_nsec);
  // Not every file system keeps a birth time; the last write stands in.
  i.create_s = i.write_s;
  i.create_ns = i.write_ns;
  struct statx sx;
  // The call can succeed without a birth time, so the mask is tested as well.
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
    i.create_s = sx.stx_btime.tv_sec;
    i.create_ns = static_cast<int32_t>(sx.stx_btime.tv_nsec);
  }
  *out = i;
  return true;
}

bool IsDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A disk name as the game sees it: UTF-8 names become CP932, others stay.
std::string GameName(const std::string& disk) {
  if (IsAscii(disk)) return disk;
  std::string cp = Utf8ToCp932(disk);
  // The round trip shows whether the conversion lost anything. A name that does not come back the
  // same, such as one that is not UTF-8, is passed on unchanged.
  return Cp932ToUtf8(cp) == disk ? cp : disk;
}

}  // namespace

// Either layer or both may hold the directory; an empty string marks one that does not. A drive's
// root works too, since Walk accepts an empty component list.
bool DiskFileSystem::ResolveDirs(std::string_view name, std::string* overlay, std::string* base) {
  ResolvedName r;
  overlay->clear();
  base->clear();
  if (!Split(name, &r)) return false;
  std::string p;
  if (!r.overlay.empty() && Walk(r.overlay, r.components, &p) && IsDir(p)) *overlay = p;
  if (Walk(r.base, r.components, &p) && IsDir(p)) *base = p;
  return !overlay->empty() || !base->empty();
}

// A regular file in either layer is preferred to a folder of that name; among folders the
// overlay's is reported.
bool DiskFileSystem::Stat(std::string_view name, FileInfo* out) {
  std::string path, o, b;
  if (ResolveExisting(name, &path)) return InfoOf(path, out);
  if (!ResolveDirs(name, &o, &b)) return false;
  return InfoOf(o.empty() ? b : o, out);
}

bool DiskFileSystem::DirExists(std::string_view name) {
  std::string o, b;
  return ResolveDirs(name, &o, &b);
}

// The overlay is listed first, so its entries shadow base entries whose names differ at most in
// case. The result is sorted by bytes, and out is emptied even on failure.
bool DiskFileSystem::List(std::string_view dir, std::vector<DirEntry>* out) {
  out->clear();
  std::string o, b;
  if (!ResolveDirs(dir, &o, &b)) return false;
  for (const std::string& d : {o, b}) {
    if (d.empty()) continue;
    for (const std::string& n : Listing(d)) {
      std::string game = GameName(n);
      bool shadowed = false;
      for (const DirEntry& have : *out) shadowed = shadowed || Cp932EqualNoCase(have.name, game);
      DirEntry ent;
      ent.name = game;
      std::string full = d + '/' + n;
      // Links out of the game's world are not listed.
      if (shadowed || !StaysInside(d, full) || !InfoOf(full, &ent.info)) continue;
      out->push_back(std::move(ent));
    }
  }
  std::sort(out->begin(), out->end(), [](const DirEntry& a, const DirEntry& c) { return a.name < c.name; });
  return true;
}

bool DiskFileSystem::SetTimes(std::string_view name, int64_t access_s, int32_t access_ns, int64_t write_s,
                              int32_t write_ns) {
  // Opening for writing puts the file into the overlay.
  int h = Open(name, kFileAccessReadWrite);
  if (h < 0) return false;
  // futimens expects the access time first, then the write time.
  struct timespec ts[2] = {{static_cast<time_t>(access_s), access_ns}, {static_cast<time_t>(write_s), write_ns}};
  bool ok = ::futimens(files_[h].fd, ts) == 0;
  Close(h);
  return ok;
}

// Changes files of the overlay only; a file found only in the base gives false.
bool DiskFileSystem::SetReadOnly(std::string_view name, bool read_only) {
  ResolvedName r;
  std::string path;
  if (!Split(name, &r) || r.overlay.empty() || !Walk(r.overlay, r.components, &path) || !IsRegularFile(path))
    return false;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  // Setting clears every write bit, but unsetting returns only the owner's: 0664 becomes 0444,
  // then 0644.
  mode_t mode = read_only ? (st.st_mode & ~static_cast<mode_t>(0222)) : (st.st_mode | S_IWUSR);
  return ::chmod(path.c_str(), mode & 07777) == 0;
}

// rmdir refuses a folder that is not empty. A base folder of the same name stays and is visible
// afterwards.
bool DiskFileSystem::RemoveDir(std::string_view name) {
  ResolvedName r;
  std::string path;
  if (!Split(name, &r) || r.overlay.empty() || r.components.empty()) return false;
  if (!Walk(r.overlay, r.components, &path) || !IsDir(path)) return false;
  bool ok = ::rmdir(path.c_str()) == 0;
  Forget(path);
  return ok;
}

bool DiskFileSystem::RemoveHostFile(const std::string& path) {
  bool ok = ::unlink(path.c_str()) == 0;
  // Dropped even when unlink fails, which costs no more than reading the directory again.
  Forget(path);
  return ok;
}
