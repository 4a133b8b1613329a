// Game files on the Linux disk. Games name files in code page 932 with
// backslashes, drive letters and no regard to case; this layer finds them in
// the game directory and keeps everything the game writes in a per-game
// writable directory (the overlay), which reads consult first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

constexpr int kFileAccessRead = 1;
constexpr int kFileAccessReadWrite = 3;
constexpr int kMaxOpenFiles = 32;
constexpr int kInvalidFile = -1;

struct FileRoots {
  std::string game_dir;   // the executable's and the current directory
  std::string save_dir;   // the overlay: every write goes here
  char game_drive = 'C';  // drive letter under which game_dir appears
  std::string drive[26];  // Linux directory of each other drive letter; empty = no such drive
  // The current directory names without a drive or a leading backslash
  // start from: a rooted game path ("C:\DATA"), empty for the game drive's root.
  std::string cwd;
  bool operator==(const FileRoots&) const = default;
};

// Where a game name lives: the read-only base and its writable overlay.
struct ResolvedName {
  std::string base;                     // base directory of the mount
  std::string overlay;                  // overlay directory of the mount
  std::vector<std::string> components;  // path below the mount root, CP932
};

// What the layer knows of a file or directory of the game's world.
struct FileInfo {
  bool directory = false;
  bool read_only = false;
  uint64_t size = 0;
  // Seconds since 1970-01-01 00:00 UTC and nanoseconds.
  int64_t write_s = 0, access_s = 0, create_s = 0;
  int32_t write_ns = 0, access_ns = 0, create_ns = 0;
};

// One entry of a directory listing: the name as the game sees it (CP932).
struct DirEntry {
  std::string name;
  FileInfo info;
};

class DiskFileSystem {
 public:
  DiskFileSystem();
  virtual ~DiskFileSystem();
  DiskFileSystem(const DiskFileSystem&) = delete;
  DiskFileSystem& operator=(const DiskFileSystem&) = delete;

  // Replaces the roots; the listing cache is dropped when they change.
  void SetRoots(const FileRoots& roots);
  const FileRoots& roots() const { return roots_; }

  // Opens an existing file (overlay first, then the game's files). Read-write
  // access copies a file of the base into the overlay first. kInvalidFile
  // when it does not open.
  int Open(std::string_view name, int access);
  // Creates a file that replaces `name` only when Close commits it: the data
  // goes to a temporary file beside the target, is flushed and renamed over
  // it, so a failure leaves the old file whole.
  int Create(std::string_view name);
  // All count bytes or false (a short read is a failure).
  bool Read(int h, void* dst, size_t count);
  // All count bytes or false; a failed write leaves the position and the
  // length as they were.
  bool Write(int h, const void* src, size_t count);
  bool Seek(int h, uint64_t pos);
  bool Tell(int h, uint64_t* pos);
  bool Size(int h, uint64_t* size);
  // Closes; a created file is committed. False when the commit failed (the
  // temporary is removed and the old file is intact).
  bool Close(int h);
  // Commits a created file; on failure the file stays open and uncommitted,
  // so the caller may try again or Discard it.
  bool Commit(int h);
  // Closes a created file without committing it.
  void Discard(int h);
  bool IsOpen(int h) const;

  // Name services.
  bool Exists(std::string_view name);
  bool Delete(std::string_view name);   // a file of the overlay
  bool MakeDir(std::string_view name);  // in the overlay
  // A file or directory: the overlay's when it has one, else the game's.
  bool Stat(std::string_view name, FileInfo* out);
  bool DirExists(std::string_view name);
  // The entries of a directory, the overlay's and the game's merged (the
  // overlay's shadow those of the same name), sorted; false when neither
  // holds the directory.
  bool List(std::string_view dir, std::vector<DirEntry>* out);
  // Gives a file its access and write times (a game file is copied into the
  // overlay first); seconds since 1970 UTC.
  bool SetTimes(std::string_view name, int64_t access_s, int32_t access_ns, int64_t write_s, int32_t write_ns);
  bool SetReadOnly(std::string_view name, bool read_only);  // a file of the overlay
  bool RemoveDir(std::string_view name);                    // an empty directory of the overlay
  // The Linux path a name reads from, or false.
  bool ResolveExisting(std::string_view name, std::string* path);
  // The folders in folder `name` (game names, CP932, sorted, each once); for
  // "" the drives ("C:", ...). For choosing a folder, never for opening.
  std::vector<std::string> ListFolders(std::string_view name);
  // The overlay path a name is created at (parent directories mirrored), or false.
  bool ResolveForCreate(std::string_view name, std::string* path);

  // Whole host files by Linux path (the layer's own stores).
  bool ReadHostFile(const std::string& path, std::vector<uint8_t>* out);
  bool WriteHostFileAtomic(const std::string& path, const void* data, size_t size);
  // Removes the temporaries that writes of processes no longer running left
  // in dir and below (a write killed before its rename); those of a live
  // process (this one included) stay. The number removed.
  int RemoveStaleTemporaries(const std::string& dir);
  bool RenameHostFile(const std::string& from, const std::string& to);
  bool RemoveHostFile(const std::string& path);
  bool HostFileExists(const std::string& path) const;

  // Listings are cached; the layer's own changes drop the affected entries.
  void InvalidateCache() { listings_.clear(); }

 protected:
  // Fault points, where the headless backend injects failures.
  virtual bool FailOpen(const std::string& path) {
    (void)path;
    return false;
  }
  virtual bool FailCreate(const std::string& path) {
    (void)path;
    return false;
  }
  virtual bool FailRead(const std::string& path) {
    (void)path;
    return false;
  }
  // Bytes of this write that may still go to the disk (count = all).
  virtual size_t WriteRoom(const std::string& path, size_t count) {
    (void)path;
    return count;
  }
  virtual bool FailCommit(const std::string& path) {
    (void)path;
    return false;
  }

 private:
  struct OpenFile {
    int fd = -1;
    std::string path;    // what is read or written now
    std::string target;  // created files: the name the commit gives it
    bool created = false;
  };

  bool Split(std::string_view name, ResolvedName* out) const;
  // The entry of dir that a component names, or false.
  bool FindEntry(const std::string& dir, const std::string& component, std::string* entry);
  bool Walk(const std::string& root, const std::vector<std::string>& comps, std::string* path);
  // The Linux directory a name lists (overlay and base; either may be empty).
  bool ResolveDirs(std::string_view name, std::string* overlay, std::string* base);
  const std::vector<std::string>& Listing(const std::string& dir);
  void Forget(const std::string& path);  // drops the listing of path's directory
  int Slot();
  bool WriteAll(int fd, const std::string& path, const void* src, size_t count);
  bool CopyFile(const std::string& from, const std::string& to);
  bool MakeOverlayRoot(const std::string& overlay);

  FileRoots roots_;
  OpenFile files_[kMaxOpenFiles];
  std::map<std::string, std::vector<std::string>> listings_;
  uint64_t temp_serial_ = 0;
};

// A stable, readable identifier of a game for its writable directory, from
// its canonical directory (the resolved real path) and the stem of its
// executable or .cfg (the part before the first dot; empty when there is
// neither): the names made safe, and a hash of both, the stem without regard
// to ASCII case. However the game is named on a command line, it is one id.
std::string GameId(std::string_view canonical_dir, std::string_view stem);
// An id given by the player (--game-id): letters, digits, '-', '_' and '.',
// 1-100 of them, not "." or "..", so that it stays one directory name.
bool ValidGameId(std::string_view id);
// The default writable directory: $XDG_DATA_HOME/qelbo/<id> (or
// ~/.local/share/qelbo/<id>).
std::string DefaultSaveDir(const std::string& game_id);
