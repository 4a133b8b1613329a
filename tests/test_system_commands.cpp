// Processes, directories, the shell integration and uninstall, system
// status and the system and mouse libraries, inside the sandbox.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "runtime/main_window.h"
#include "runtime/shutdown.h"
#include "system/desktop_entries.h"
#include "system/launch_plan.h"
#include "system/progman.h"
#include "system/win_ini.h"
#include "test_storage_fixture.h"

namespace {

// A game with an executable, and the desktop's directories below the
// fixture's temporary root: nothing here touches the user's home.
struct SystemFixture : StorageFixture {
  std::string apps;
  SystemFixture() {
    apps = root + "/data-home/applications/qelbo";
    // Menu entries go below the temporary root, so the base destructor removes them with
    // everything else.
    e.system.shell.applications = apps;
    e.system.shell.engine_program = "/opt/qelbo/bin/qelbo";
    // Starting this command line has no effect, because /bin/true ignores its arguments and exits
    // at once. PlanLaunch must hand back exactly this list when the game starts itself.
    e.system.shell.engine_argv = {"/bin/true", "--headless", game};
    e.runtime.game.dir = game + "/";
    e.runtime.game.exe_path = game + "/GAME.EXE";
    e.runtime.game.base_name = "GAME";
    // The bytes matter as well as the name: the launch test below compares copies of GAME.EXE that
    // hold the same or different content.
    Put(game + "/GAME.EXE", "MZ");
    Put(game + "/README.TXT", "read me");
    Put(game + "/SETUP.EXE", "MZ");
  }
  bool Load(const std::string& src) { return r.Load(src); }
  std::vector<std::string> Apps() const { return Tree(apps); }
};

// Waits for every program the engine started; their output is complete then.
void WaitChildren(Engine& e) {
  // waitpid blocks until each child has ended and reaps it. The list is cleared afterwards, since
  // a reaped pid must not be waited for again.
  for (int pid : e.system.children) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  e.system.children.clear();
}

// The script creates two menu entries through different commands, adds and deletes a third, and
// asks for the uninstall. Checks before Finish show that the request alone removes nothing; those
// after it show what shutdown removes.
TEST(SystemShell, ShortcutsAndProgmanItemsBecomeMenuEntriesThatUninstallRemoves) {
  SystemFixture f;
  std::filesystem::create_directories(f.apps);
  f.Put(f.apps + "/other-program.desktop", "[Desktop Entry]\n");  // not ours: stays
  // Backslashes are escaped twice, once for C++ and once for the script: four in this source reach
  // the engine as one.
  ASSERT_TRUE(f.Load(
      "get_special_folder 1, 0, 2\n"
      "make_shortcut \"C:\\\\GAME.EXE\", \"C:\\\\WINDOWS\\\\Start Menu\\\\Programs\\\\Molpe.lnk\"\n"
      "progman_command \"[CreateGroup(Molpe)][AddItem(C:\\\\README.TXT,Read me)][AddItem(C:\\\\GAME.EXE,Play)]\"\n"
      "progman_command \"[DeleteItem(Play)]\"\n"
      "uninstall_self\nend\n"))
      << f.r.error;
  f.r.Steps(1);
  EXPECT_EQ(f.r.Str(1), "C:\\WINDOWS\\Start Menu\\Programs");
  // An error would show up as a message box, so a count of zero means that every command went
  // through.
  ASSERT_EQ(f.r.BoxCount(), 0u) << f.Box(0);
  std::vector<std::string> apps = f.Apps();
  ASSERT_EQ(apps.size(), 3u);  // the shortcut, the read-me and the foreign entry
  // The file names of the entries are left open: the contents of all entries but the foreign one
  // are joined and searched as one text.
  std::string all;
  for (const std::string& a : apps)
    if (a != "other-program.desktop") all += StorageFixture::Get(f.apps + "/" + a);
  EXPECT_NE(all.find("Name=Molpe\n"), std::string::npos);
  // A shortcut to the game's executable becomes a call of the engine with the host directory of
  // the game, while the README item below goes to xdg-open with its host path.
  EXPECT_NE(all.find("Exec=\"/opt/qelbo/bin/qelbo\" \"--exe\" \"GAME.EXE\" \"" + f.game + "/\"\n"), std::string::npos)
      << all;
  EXPECT_NE(all.find("Name=Read me\n"), std::string::npos);
  EXPECT_NE(all.find("Exec=\"xdg-open\" \"" + f.game + "/README.TXT\"\n"), std::string::npos) << all;
  EXPECT_EQ(all.find("Name=Play"), std::string::npos);
  // The shortcut also leaves a file at its virtual path: C:\WINDOWS lies below the save directory,
  // not in the game directory.
  EXPECT_TRUE(StorageFixture::Has(f.save + "/WINDOWS/Start Menu/Programs/Molpe.lnk"));

  // uninstall_self: at shutdown exactly the recorded entries go, nothing
  // before.
  f.r.Finish();
  // Only entries noted in the manifest are removed, which is why the foreign file in the same
  // directory survives. The manifest itself goes too.
  EXPECT_EQ(f.Apps(), std::vector<std::string>{"other-program.desktop"});
  EXPECT_FALSE(StorageFixture::Has(ManifestPath(f.e)));
  EXPECT_TRUE(StorageFixture::Has(f.game + "/GAME.EXE"));
  EXPECT_TRUE(StorageFixture::Has(f.save));  // the player did not allow more
}

TEST(SystemShell, ProgmanTextIsParsedOrRefused) {
  std::vector<ProgmanCommand> c;
  ASSERT_TRUE(ParseProgman("[CreateGroup(\"My Game\",0)] [ShowGroup(My Game, 1)]", &c));
  ASSERT_EQ(c.size(), 2u);
  // Quotes around an argument are dropped and numbers stay text: "My Game",0 gives the strings My
  // Game and 0.
  EXPECT_EQ(c[0].args, (std::vector<std::string>{"My Game", "0"}));
  EXPECT_EQ(c[1].name, "ShowGroup");
  // Refused are an empty text, a command without brackets, a bracket that is never closed and a
  // pair of brackets with no command in it.
  for (const char* bad : {"", "CreateGroup(x)", "[AddItem(a,b]", "[]"}) EXPECT_FALSE(ParseProgman(bad, &c)) << bad;
}

TEST(SystemShell, RunProgramOpensDocumentsWithTheOpenerAndRefusesPrograms) {
  SystemFixture f;
  std::string bin = f.root + "/bin", out = f.root + "/opened.txt";
  f.Put(bin + "/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + out + "'; done\n");
  // Put creates a plain file; without the execute bit the PATH search would pass over the script.
  chmod((bin + "/xdg-open").c_str(), 0755);
  const char* old = getenv("PATH");
  // Copied before setenv runs, because the pointer from getenv may no longer be valid once the
  // variable changes.
  std::string saved = old ? old : "";
  setenv("PATH", (bin + ":" + saved).c_str(), 1);
  ASSERT_TRUE(
      f.Load("run_program \"notepad README.TXT\", \"\"\n"
             "run_program \"\\\"C:\\\\README.TXT\\\"\", \"C:\\\\\"\n"
             "shell_execute \"open\", \"https://example.com/a?b=1;c\", 1\n"
             "run_program \"SETUP.EXE /s\", \"\"\n"))
      << f.r.error;
  f.r.Steps(1);
  // The openers run on their own, so the output file may be incomplete until they have all ended.
  WaitChildren(f.e);
  setenv("PATH", saved.c_str(), 1);
  std::string path = f.game + "/README.TXT";
  // The three openers ran side by side: their lines in any order.
  std::string got = StorageFixture::Get(out);
  std::vector<std::string> lines;
  // Takes one line per newline found; at moves to just behind it, and the loop ends when no
  // newline is left.
  for (size_t at = 0, nl; (nl = got.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(got.substr(at, nl - at));
  std::sort(lines.begin(), lines.end());
  // The notepad call and the quoted path both resolve to the same host file, hence path twice. The
  // address arrives in one piece, with its question mark and semicolon intact.
  EXPECT_EQ(lines, (std::vector<std::string>{path, path, "https://example.com/a?b=1;c"}));
  // SETUP.EXE exists in the game directory, so the box comes from refusing a foreign program and
  // not from a missing file.
  ASSERT_EQ(f.r.BoxCount(), 1u);
  EXPECT_EQ(f.Box(0), "SETUP.EXE /s の起動に失敗しました dir: (TEST.SO4)");
  EXPECT_TRUE(f.r.Stopped());  // Cancel
}

TEST(SystemShell, TheGamesOwnExecutableStartsTheEngineAgain) {
  SystemFixture f;
  // Drive and file name match without regard to case, and the game's own argument -w does not
  // reach the engine's command line.
  LaunchPlan p = PlanLaunch(f.e, "c:\\game.exe -w", "");
  EXPECT_EQ(p.kind, LaunchKind::kEngine);
  EXPECT_EQ(p.argv, f.e.system.shell.engine_argv);
  // An installer's copy of it is the game too; another file of that name is not.
  f.Put(f.save + "/GAMES/GAME.EXE", "MZ");
  f.Put(f.save + "/OTHER/GAME.EXE", "MZ!");
  f.files.InvalidateCache();  // written behind the layer's back
  EXPECT_EQ(PlanLaunch(f.e, "C:\\GAMES\\GAME.EXE", "").kind, LaunchKind::kEngine);
  // The name matches but the content does not: three bytes here against the two of the real
  // GAME.EXE.
  EXPECT_EQ(PlanLaunch(f.e, "C:\\OTHER\\GAME.EXE", "").kind, LaunchKind::kRefused);
  // One case each for another program, a document that does not exist, a path that climbs above
  // the root, a shell command and a batch file.
  for (const char* refused : {"SETUP.EXE", "C:\\NONE.TXT", "..\\..\\etc\\passwd.txt", "cmd /c del *.*", "INSTALL.BAT"})
    EXPECT_EQ(PlanLaunch(f.e, refused, "").kind, LaunchKind::kRefused) << refused;
  // Quotes group words and are dropped, and the two spaces before the last argument do not produce
  // an empty one.
  EXPECT_EQ(SplitCommandLine("\"C:\\Program Files\\a.exe\" x  \"y z\""),
            (std::vector<std::string>{"C:\\Program Files\\a.exe", "x", "y z"}));
}

TEST(SystemDirs, VirtualDirectoriesAndTheCurrentDirectory) {
  SystemFixture f;
  f.Put(f.game + "/DATA/A.TXT", "a");
  f.Put(f.save + "/RO.TXT", "ro");
  // On POSIX the right to delete a file comes from its directory, so delete_file has to succeed on
  // this read-only file.
  chmod((f.save + "/RO.TXT").c_str(), 0444);
  // The order matters: find_file and copy_file use relative names while DATA is current, and the
  // change back to the root comes before make_dir, so NEW is created at the top and not below
  // DATA.
  ASSERT_TRUE(
      f.Load("get_windows_dir 1, 0, 260\nget_system_dir 2, 0, 260\nget_current_dir 3, 0, 260\n"
             "get_exe_dir 4, 0\nset_current_dir \"DATA\"\nget_current_dir 5, 0, 260\n"
             "find_file v[10], \"*.TXT\"\nfind_file v[11], \"NONE\\\\*.*\"\n"
             "copy_file \"A.TXT\", \"B.TXT\"\ncopy_file \"MISSING.TXT\", \"C.TXT\", v[12]\n"
             "set_current_dir \"\\\\\"\nmake_dir \"NEW\"\nmake_dir \"NEW\\\\SUB\"\nremove_dir \"NEW\\\\SUB\"\n"
             "delete_file \"RO.TXT\"\nget_windows_dir 6, 0, 4\nget_special_folder 7, 0, 3\n"))
      << f.r.error;
  // Filled beforehand, so that an empty string afterwards proves the command wrote one and did not
  // just leave the variable alone.
  f.r.SetStr(7, "old");
  f.r.Steps(1);
  EXPECT_EQ(f.r.Str(7), "");  // the control panel has no path: an empty string
  // Copying MISSING.TXT fails too, but with a result variable given the failure is reported as 1
  // in v[12] and no box appears.
  ASSERT_EQ(f.r.BoxCount(), 0u) << f.Box(0);
  EXPECT_EQ(f.r.Str(1), "C:\\WINDOWS");
  EXPECT_EQ(f.r.Str(2), "C:\\WINDOWS\\SYSTEM");
  // The root is reported without a trailing backslash.
  EXPECT_EQ(f.r.Str(3), "C:");
  EXPECT_EQ(f.r.Str(4), "C:");
  EXPECT_EQ(f.r.Str(5), "C:\\DATA");
  // The size counts the terminating zero, so 4 leaves three characters of C:\WINDOWS.
  EXPECT_EQ(f.r.Str(6), "C:\\");  // cut to the buffer of 4
  EXPECT_EQ(f.r.Var(10), 1);
  EXPECT_EQ(f.r.Var(11), 0);
  EXPECT_EQ(f.r.Var(12), 1);
  // Read from the game directory, written under the same relative path in the save directory.
  EXPECT_EQ(StorageFixture::Get(f.save + "/DATA/B.TXT"), "a");
  EXPECT_TRUE(std::filesystem::is_directory(f.save + "/NEW"));
  EXPECT_FALSE(std::filesystem::exists(f.save + "/NEW/SUB"));
  EXPECT_FALSE(StorageFixture::Has(f.save + "/RO.TXT"));
  EXPECT_TRUE(std::filesystem::is_directory(f.save + "/WINDOWS/SYSTEM"));
  // Leaving the root fails the command's way.
  SystemFixture g;
  ASSERT_TRUE(g.Load("set_current_dir \"..\"\n")) << g.r.error;
  g.r.Steps(1);
  ASSERT_EQ(g.r.BoxCount(), 1u);
  EXPECT_EQ(g.Box(0), ".. へ Current Directory の移動ができません (TEST.SO4)");
}

TEST(SystemShell, WinIniGoesToTheGamesOwnFile) {
  // A missing section is created together with the key.
  EXPECT_EQ(SetIniValue("", "Desktop", "Wallpaper", "a.bmp"), "[Desktop]\r\nWallpaper=a.bmp\r\n");
  // Section and key match in any case. The key's line is rewritten in the caller's spelling, while
  // the section header and the other lines stay as they were.
  EXPECT_EQ(SetIniValue("[desktop]\r\nwallpaper=old\r\nTile=0\r\n\r\n[x]\r\n", "Desktop", "Wallpaper", "new"),
            "[desktop]\r\nWallpaper=new\r\nTile=0\r\n\r\n[x]\r\n");
  // A new key goes to the end of its own section, ahead of the next header.
  EXPECT_EQ(SetIniValue("[a]\r\nk=1\r\n[b]\r\n", "a", "j", "2"), "[a]\r\nk=1\r\nj=2\r\n[b]\r\n");
  SystemFixture f;
  ASSERT_TRUE(f.Load("write_win_ini \"Game\", \"Path\", \"C:\\\\\"\nset_system_parameter 20, 0, \"a.bmp\", 3\n"))
      << f.r.error;
  f.r.Steps(1);
  EXPECT_EQ(f.r.BoxCount(), 0u);
  // The file holds only the Game section: set_system_parameter neither adds a wallpaper line nor
  // raises a box.
  EXPECT_EQ(StorageFixture::Get(f.save + "/WINDOWS/WIN.INI"), "[Game]\r\nPath=C:\\\r\n");
}

TEST(SystemStatus, DrivesOsAndNames) {
  SystemFixture f;
  f.e.storage.drive_dir['D' - 'A'] = f.root + "/cd";
  std::filesystem::create_directories(f.root + "/cd");
  f.e.runtime.settings.caption = "\x83\x82\x83\x8b";
  // v[9] takes the results that are of no interest. The call for Q: stands last because its
  // failure opens a box, and by then all other values have been set.
  ASSERT_TRUE(
      f.Load("get_logical_drives v[1]\nget_drive_type v[2], \"C:\\\\\"\nget_drive_type v[3], \"d:\"\n"
             "get_drive_type v[4], \"E:\\\\\"\nget_disk_free_space \"C:\\\\\", v[5], v[6], v[7], v[8]\n"
             "get_disk_free_space \"D:\\\\\", v[9], v[9], v[10], v[9]\n"
             "_get_os_version v[11], v[12], v[13], v[14]\n_get_caption 1\n_get_exe_path 2\n_get_exe_name 3\n"
             "_get_system_status v[15], 0\nlet v[16], 5\n_get_system_status v[16], 1\n"
             "get_disk_free_space \"Q:\\\\\", v[9], v[9], v[9], v[9]\n"))
      << f.r.error;
  f.r.Steps(1);
  // One bit per drive letter, counted from A: C is bit 2 and D is bit 3, so 4 + 8 = 12.
  EXPECT_EQ(f.r.Var(1), 12);  // C: and D:
  EXPECT_EQ(f.r.Var(2), 3);
  EXPECT_EQ(f.r.Var(3), 5);
  EXPECT_EQ(f.r.Var(4), 1);
  EXPECT_EQ(f.r.Var(5) * f.r.Var(6), 4096);
  EXPECT_GE(f.r.Var(7), 0);
  // The cluster count is capped so that count times 4096 fits a signed 32-bit integer: the cap is
  // 524287, and 524287 * 4096 = 2147479552.
  EXPECT_LE(f.r.Var(8), 0x7FFFFFFF / 4096);
  EXPECT_LE(f.r.Var(7), f.r.Var(8));
  EXPECT_EQ(f.r.Var(10), 0);  // a CD has no free space
  EXPECT_EQ(f.r.Var(11), 4);
  EXPECT_EQ(f.r.Var(12), 10);
  EXPECT_EQ(f.r.Var(14), 1);
  EXPECT_EQ(f.r.Str(1), "\x83\x82\x83\x8b");
  // Scripts see the virtual path, not the host path stored in exe_path.
  EXPECT_EQ(f.r.Str(2), "C:\\GAME.EXE");
  EXPECT_EQ(f.r.Str(3), "GAME");
  EXPECT_EQ(f.r.Var(15), 1);
  EXPECT_EQ(f.r.Var(16), 5);  // k = 1: unchanged
  ASSERT_EQ(f.r.BoxCount(), 1u);
  EXPECT_EQ(f.Box(0), "GetDiskFreeSpaceに失敗しました (TEST.SO4)");
}

TEST(SystemLibs, CursorCallsBalanceAndTheWheelMapsOnlyInput) {
  SystemFixture f;
  ASSERT_TRUE(f.Load(
      "_hide_cursor\n_hide_cursor\n_get_app_active v[4]\n_show_cursor\nlet v[1], 0\n_wheel_on\n_get_wheel_on v[1]\n"
      "_wheel_enable\n_set_wheel_forward 0, 0x100, 0x26, 0\n_set_wheel_forward 8, 0x100, 0x28, 0\n"
      "_set_wheel_forward 1, 0x111, 5, 0\n_set_wheel_backward -1, 0x100, 0x28, 0\n_wheel_on\n"
      "_get_wheel_on v[2]\n_get_wheel_enabled v[3]\n"))
      << f.r.error;
  f.r.Steps(1);
  EXPECT_TRUE(f.host.cursor_visible);
  // Two calls reach the host, one hide and one show. The repeated hide is not counted, so a single
  // show is enough to bring the cursor back.
  EXPECT_EQ(f.host.cursor_calls, 2);  // the second hide changed nothing
  EXPECT_EQ(f.r.Var(1), 0);           // _wheel_on before _wheel_enable does nothing
  EXPECT_EQ(f.r.Var(2), 1);
  EXPECT_EQ(f.r.Var(3), 1);
  const RuntimeState& rt = f.e.runtime;
  EXPECT_EQ(rt.wheel_forward[0].message, 0x100);
  EXPECT_EQ(rt.wheel_forward[1].message, 0);  // a command message is no input
  // The only backward entry was given index -1, which must be ignored and not written to any slot.
  for (const WheelEntry& w : rt.wheel_backward) EXPECT_EQ(w.message, 0);
  HostEvent wheel;
  wheel.kind = HostEventKind::kMouseWheel;
  // The sign picks the list: positive runs the forward entries, negative the backward ones.
  wheel.code = 120;
  MainWndProc(f.e, wheel);
  HostEvent got;
  ASSERT_TRUE(f.host.TakeEvent(HostEventKind::kKeyDown, HostEventKind::kKeyDown, true, &got));
  EXPECT_EQ(got.code, 0x26);
  wheel.code = -120;  // backward: the list is empty
  MainWndProc(f.e, wheel);
  // Also shows that the first TakeEvent removed the key event, or this wider search would find it
  // again.
  EXPECT_FALSE(f.host.TakeEvent(HostEventKind::kKeyDown, HostEventKind::kMouseUp, true, &got));
}

}  // namespace
