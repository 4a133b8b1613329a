// File times as scripts exchange them: eight values, local time, from the
// host's file times or the archive's tag table.
#pragma once

#include <cstdint>

#include "platform/civil_time.h"
#include "platform/files/file_system.h"

struct Engine;

// The file or directory a name opens through the data directories (CdromDir,
// InstallDir, ExeDir, then the name itself; a qualified name unchanged),
// and its game name there.
bool DataFileInfo(Engine& e, const char* name, FileInfo* out, char* found = nullptr);
// A host instant (seconds since 1970 UTC, nanoseconds) as local time.
CivilTime LocalTime(Engine& e, int64_t seconds, int32_t ns);
// The stored time of archive entry `index`; all zeros without a tag table.
CivilTime MemberTime(const Engine& e, int index);
// Gives the file of this exact game name a local time as its last-write time.
bool SetLocalWriteTime(Engine& e, const char* name, const CivilTime& t);
// The game name CreateDataFile creates for a name (InstallDir + name for an
// unqualified name when InstallDir is set); false when it is too long.
bool CreatedName(const Engine& e, const char* name, char* out);
