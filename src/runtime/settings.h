// The 18 settings: from the game's .cfg, from its executable's string table,
// or from the built-in table of shipped values, in that order. Start-up reads
// their texts once and parses them into GameSettings; they never change after.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/cp932_names.h"

struct GameLocation;

constexpr int kSettingCount = 18;

// What the game is, as the engine uses it. Texts are CP932, trimmed at their
// first control character, every '*' replaced by the executable's base name.
struct GameSettings {
  std::string caption;         // 1: title of the main window and of every message box; the window class
  int32_t surface_width = 0;   // 2: width of window 0's surface in pixels
  int32_t surface_height = 0;  // 3: its height
  int32_t saved_vars = 0;      // 4: SavedVarCount, variables from 2000 on kept in save games
  int32_t extra_vars = 0;      // 5: ExtraVarCount, the variables after them
  std::string first_script;    // 6: the first script, the initial CurrentScriptName
  std::string archive_data;    // 7: the archive's data file; "EXE" (any case): appended to the executable
  std::string archive_list;    // 8: the archive's list file
  std::string install_key;     // 9: registry path of the value naming the install directory
  int32_t glyph_width = 0;     // 10: width of the text window's glyph bitmap
  int32_t glyph_height = 0;    // 11: its height
  std::string version_file;    // 12: the file whose first line the about box shows
  int32_t select_width = 0;    // 13: width of the selection work surfaces (windows 256-258)
  int32_t select_height = 0;   // 14: their height
  std::string cdrom_key;       // 15: registry path of the value holding the CD-ROM data directory
  std::string cdrom_caption;   // 16: caption of the CD-ROM prompt
  std::string cdrom_label;     // 17: label of the CD-ROM prompt
  std::string archive_tag;     // 18: the archive's tag file; empty: no tag table
};

// The texts of the settings as their source holds them; value[n] is setting
// n, within its buffer.
struct SettingTexts {
  char value[kSettingCount + 1][kNameBuffer] = {};
};

// Finds the game named on the command line: a directory, an executable in
// it or a .cfg file. `exe` (may be empty) names the executable of a
// directory. Returns false with `why` when there is no such game.
bool LocateGame(const std::string& arg, const std::string& exe, GameLocation* out, std::string* why);

// Fills the texts from the game's sources, untrimmed. False with `why` when
// a source exists but cannot be used (a damaged executable, a missing entry).
bool ReadSettingSources(const GameLocation& game, SettingTexts* out, std::string* why);

// Trims every setting at its first control character and replaces each '*'
// outside double-byte characters by `base_name`, within the buffers.
void TrimSettings(SettingTexts* s, const std::string& base_name);

// Converts the trimmed texts; false with `why` when a number is out of its
// range (a size of 0, more variables than the table may hold).
bool ParseSettings(const SettingTexts& s, GameSettings* out, std::string* why);

// The decimal conversion of a setting: leading blanks, a sign, digits;
// saturated to 32 bits.
int32_t SettingNumber(const char* text);

// The buffer size of setting n (1..18) and its value in the built-in table.
int SettingBufferSize(int n);
const char* ShippedSetting(int n);
