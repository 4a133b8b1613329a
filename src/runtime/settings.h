// The 18 settings: from the game's .cfg, from its executable's string table,
// or from the built-in table of shipped values, in that order.
#pragma once

#include <cstdint>
#include <string>

// The VarTable may not grow beyond this many variables (64 MB).
constexpr int64_t kMaxVariables = int64_t{16} * 1024 * 1024;

struct Engine;
struct GameLocation;
struct Settings;

// Finds the game named on the command line: a directory, an executable in
// it or a .cfg file. `exe` (may be empty) names the executable of a
// directory. Returns false with `why` when there is no such game.
bool LocateGame(const std::string& arg, const std::string& exe, GameLocation* out, std::string* why);

// Fills the settings from the game's sources, untrimmed. False with `why`
// when a source exists but cannot be used (a damaged executable, a missing
// entry).
bool ReadSettingSources(const GameLocation& game, Settings* out, std::string* why);

// Trims every setting at its first control character and replaces each '*'
// outside double-byte characters by `base_name`, within the buffers.
void TrimSettings(Settings* s, const std::string& base_name);

// Checks the numeric settings; false with `why` when one is unusable.
bool ValidateSettings(const Settings& s, std::string* why);

// The decimal conversion of a setting (leading blanks, a sign, digits).
int32_t SettingNumber(const Settings& s, int n);
// Buffer size of setting n (1..18).
int SettingBufferSize(int n);
// Whether setting n counts as empty: its first byte is a control character.
bool SettingEmpty(const Settings& s, int n);

// The line of the .cfg that holds setting n (0-based), and the reverse.
extern const int kCfgLineSetting[18];
// The built-in string table (CP932), entry n at [n - 1].
extern const char* const kBuiltinSettings[18];
