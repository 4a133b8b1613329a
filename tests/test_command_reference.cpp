// docs/commands.md follows the command table: every command has its note,
// every note its command, and the file is what the generator writes now.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "script/command_info.h"
#include "script/command_notes.h"
#include "script/command_reference.h"

namespace {

TEST(CommandReference, EveryCommandHasItsNoteAndEveryNoteItsCommand) {
  std::set<std::string> names;
  for (const CommandInfo& c : AllCommands()) {
    char buf[96];
    std::string name = CommandDisplayName(c, buf, sizeof buf);
    names.insert(name);
    const CommandNote* n = FindCommandNote(name);
    ASSERT_NE(n, nullptr) << name << " has no row in src/script/command_notes.cpp";
    EXPECT_STRNE(n->meaning, "") << name;
  }
  std::set<std::string> seen;
  for (const CommandNote& n : AllCommandNotes()) {
    EXPECT_TRUE(names.count(n.name)) << n.name << " is not a command of the command table";
    EXPECT_TRUE(seen.insert(n.name).second) << n.name << " has two rows";
  }
}

TEST(CommandReference, DocsFileIsUpToDate) {
  std::ifstream f(QELBO_SOURCE_DIR "/docs/commands.md", std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  std::string want = CommandReferenceMarkdown();
  // One command names what to do; the diff itself is for git.
  EXPECT_TRUE(ss.str() == want) << "docs/commands.md is out of date; regenerate it with: "
                                << kCommandReferenceRegenerate;
  EXPECT_NE(want.find("| 0x20c | `let_add` | ref, expr, expr |"), std::string::npos);
  EXPECT_NE(want.find("| yes |"), std::string::npos);
}

}  // namespace
