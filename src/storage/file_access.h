// File access by the game's names: the data directories, the single current
// file, and the Retry/Cancel boxes of every failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/file_system.h"
#include "storage/storage_state.h"

struct Engine;

// Data directories: emptied, and ExeDir set to the game directory's drive root.
void InitDataDirs(Engine& e);
// Start-up: the game directory, the directory everything the game writes
// goes to (UTF-8 paths), the CD-ROM prompt's texts; then InitDataDirs.
void InitStorageRoots(Engine& e, const std::string& game_dir, const std::string& save_dir,
                      const CdromPromptTexts& cdrom);

// Tries CdromDir, InstallDir, ExeDir + name and the name itself; a qualified
// name is opened unchanged. With prompt, a missing file on a configured CD-ROM
// location asks for the disc. Returns a handle of Files(e) or kInvalidFile.
int OpenDataFile(Engine& e, const char* name, int access, bool prompt);

// 0 = the name is the current file at its first byte; -1 = failed.
int OpenForRead(Engine& e, const char* name, uint32_t* size);
int ReadCurrent(Engine& e, void* buffer, uint32_t count);
int CloseCurrent(Engine& e);
// Reads the file after `skip` bytes, at most `maximum` bytes (0 = all) and
// never more than cap (the room of the buffer).
int ReadFileInto(Engine& e, const char* name, void* buffer, size_t cap, uint32_t skip, uint32_t maximum);

int CreateDataFile(Engine& e, const char* name);
int OpenForWrite(Engine& e, const char* name, bool ask);
int WriteCurrent(Engine& e, const void* buffer, uint32_t count, bool ask);
// Ends a write: the new file replaces the old one only when every write
// succeeded and it reached the disk. 1 = committed.
int FinishWrite(Engine& e, bool ask);
int WriteWholeFile(Engine& e, const char* name, const void* buffer, uint32_t count, bool ask);

int FileExists(Engine& e, const char* name);
int ExistsInArchive(Engine& e, const char* name);
int ExistsOnDisk(Engine& e, const char* name);

// Directory strings of at most cap bytes (NUL included).
void EnsureBackslash(char* dir, size_t cap);
void StripBackslash(char* dir);
// dir + name into dst (kNameBuffer bytes); false when it does not fit.
bool CombineName(char* dst, const char* dir, const char* name);
// Copies at most cap - 1 bytes and terminates.
void CopyName(char* dst, size_t cap, const char* src);
