/*
 * Turns the folders that Windows programs expect into paths on the game's drive, and creates such
 * paths on request. The lookups only build strings from the drive letter and fixed names, without
 * touching the disk, so a returned folder need not exist. A caller that needs the directory itself
 * passes the path to MakeWorldDir.
 */
#include "system/world_dirs.h"

#include "platform/files/cp932_names.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "storage/file_access.h"

namespace {

std::string Drive(const Engine& e) { return std::string(1, e.storage.game_drive) + ":"; }

// The folders a game may ask for and where they are in its world.
struct Folder {
  int32_t csidl;
  const char* path;  // below the game drive's root
};
// Per-user and common folders share a path, such as 0x02 and 0x17, so both numbers lead to the
// same directory.
constexpr Folder kFolders[] = {
    {0x00, "WINDOWS\\Desktop"},                        // CSIDL_DESKTOP
    {0x02, "WINDOWS\\Start Menu\\Programs"},           // CSIDL_PROGRAMS
    {0x05, "My Documents"},                            // CSIDL_PERSONAL
    {0x06, "WINDOWS\\Favorites"},                      // CSIDL_FAVORITES
    {0x07, "WINDOWS\\Start Menu\\Programs\\StartUp"},  // CSIDL_STARTUP
    {0x08, "WINDOWS\\Recent"},                         // CSIDL_RECENT
    {0x09, "WINDOWS\\SendTo"},                         // CSIDL_SENDTO
    {0x0b, "WINDOWS\\Start Menu"},                     // CSIDL_STARTMENU
    {0x10, "WINDOWS\\Desktop"},                        // CSIDL_DESKTOPDIRECTORY
    {0x14, "WINDOWS\\Fonts"},                          // CSIDL_FONTS
    {0x15, "WINDOWS\\ShellNew"},                       // CSIDL_TEMPLATES
    {0x16, "WINDOWS\\Start Menu"},                     // CSIDL_COMMON_STARTMENU
    {0x17, "WINDOWS\\Start Menu\\Programs"},           // CSIDL_COMMON_PROGRAMS
    {0x18, "WINDOWS\\Start Menu\\Programs\\StartUp"},  // CSIDL_COMMON_STARTUP
    {0x19, "WINDOWS\\Desktop"},                        // CSIDL_COMMON_DESKTOPDIRECTORY
    {0x1a, "WINDOWS\\Application Data"},               // CSIDL_APPDATA
    {0x24, "WINDOWS"},                                 // CSIDL_WINDOWS
    {0x25, "WINDOWS\\SYSTEM"},                         // CSIDL_SYSTEM
    {0x26, "Program Files"},                           // CSIDL_PROGRAM_FILES
};

}  // namespace

std::string WindowsDir(const Engine& e) { return Drive(e) + "\\WINDOWS"; }
std::string SystemDir(const Engine& e) { return Drive(e) + "\\WINDOWS\\SYSTEM"; }

std::string SpecialFolder(const Engine& e, int32_t csidl) {
  for (const Folder& f : kFolders)
    if (f.csidl == csidl) return Drive(e) + "\\" + f.path;
  return {};
}

bool MakeWorldDir(Engine& e, const std::string& dir) {
  DiskFileSystem& fs = Files(e);
  // Each level from the root down.
  for (size_t i = 0; i <= dir.size(); ++i) {
    // A CP932 trail byte can be 0x5C, the same value as a backslash. Lead and trail are stepped
    // over together, or a name holding 0x83 0x5C would be split inside the character.
    bool lead = i < dir.size() && IsCp932Lead(static_cast<uint8_t>(dir[i]));
    if (lead) {
      ++i;
      continue;
    }
    // The end of the string counts as a separator too: "C:\WINDOWS\SYSTEM" is cut at 2, 10 and 17,
    // which gives "C:", "C:\WINDOWS" and the whole path.
    if (i < dir.size() && dir[i] != '\\') continue;
    std::string part = dir.substr(0, i);
    if (part.size() <= 3) continue;  // "C:" or "C:\"
    // Levels made before a failure stay.
    if (!fs.DirExists(part) && !fs.MakeDir(part)) return false;
  }
  return true;
}
