// The game's archive as the engine holds it: opened once at start-up (list
// form or appended form), reopened or closed by scripts.
#pragma once

struct Engine;

// List form. tag may be null or empty (no tag table). Returns 1 when the
// archive is open, or when ask is false and the list or tag file is missing
// (the game then runs from plain files); 0 after Cancel.
int OpenArchive(Engine& e, const char* data, const char* list, const char* tag, bool ask);
// Appended form: the file (opened unchanged) ends in the 64-byte trailer.
// 0 without a message when it carries no archive.
int OpenArchiveAppended(Engine& e, const char* path);
void CloseArchive(Engine& e);
// Index of the first entry with this name, or -1 (also when no archive is open).
int FindArchiveEntry(const Engine& e, const char* name);

// The archive the game ships with: a data file "EXE" (any case) opens the
// one appended to exe_name (the executable's name in the game directory),
// otherwise the list form when data and list are named. A name whose first
// byte is a control character names nothing. Returns 0 when start-up must fail.
int OpenArchiveAtStart(Engine& e, const char* exe_name, const char* data, const char* list, const char* tag);
