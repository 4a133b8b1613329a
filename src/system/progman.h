// Program Manager's command language, as installers send it: groups and
// their items become entries of the desktop's application menu.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Engine;

struct ProgmanCommand {
  std::string name;               // CreateGroup, AddItem, ...
  std::vector<std::string> args;  // quotes removed
};

// "[CreateGroup(Game)][AddItem(C:\Game\start.exe,Game)]" into its
// commands; false for text that is not such a list.
bool ParseProgman(std::string_view text, std::vector<ProgmanCommand>* out);
// Carries the commands out: AddItem of the game's executable or of one of
// its documents adds a menu entry; DeleteItem and DeleteGroup remove them;
// the others are accepted and change nothing. False when the text does not
// parse or an entry cannot be written.
bool ProgmanExecute(Engine& e, const std::string& text);
