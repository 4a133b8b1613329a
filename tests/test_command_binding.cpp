// Handlers bound by name: every row of every group names a command of the
// command names table, nothing is bound twice, and a section of that table
// with any handler has all of them, so a forgotten row shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/command_info.h"
#include "script/command_table.h"

namespace {

Flow HandlerA(Engine&) { return Flow::kNext; }
Flow HandlerB(Engine&) { return Flow::kYield; }

std::string Lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

TEST(CommandBinding, EveryGroupBindsCleanly) {
  CommandTable t;
  std::vector<std::string> problems;
  BindCommands(t, AllCommandGroups(), &problems);
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

TEST(CommandBinding, BadRowsAreReportedAndLeftOut) {
  struct Case {
    const char* name;
    std::vector<CommandBinding> rows;
    const char* problem;  // expected in the one report, or null for none
    int opcode;           // where HandlerA must land, or -1
  };
  const Case cases[] = {
      {"plain command", {{"let_add", HandlerA}}, nullptr, 0x20c},
      {"library by its name", {{"icon_lib", HandlerA}}, nullptr, 0x0e0},
      {"unknown name", {{"let_plus", HandlerA}}, "not in the command names table", -1},
      {"sub-command", {{"icon_lib._icon_alloc", HandlerA}}, "a sub-command", -1},
      {"bare sub-command", {{"_icon_alloc", HandlerA}}, "a sub-command", -1},
      {"bound twice", {{"let_add", HandlerA}, {"let_add", HandlerB}}, "bound twice", 0x20c},
      {"no handler", {{"let_add", nullptr}}, "no handler", -1},
  };
  for (const Case& c : cases) {
    static std::vector<CommandBinding> rows;  // the group's span must outlive the call
    rows = c.rows;
    const CommandGroup group[] = {{"test", [] { return std::span<const CommandBinding>(rows); }}};
    CommandTable t;
    std::vector<std::string> problems;
    BindCommands(t, group, &problems);
    if (c.problem) {
      ASSERT_EQ(problems.size(), 1u) << c.name << "\n" << Lines(problems);
      EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.name << ": " << problems[0];
      EXPECT_NE(problems[0].find(c.rows.back().name), std::string::npos) << c.name << ": " << problems[0];
    } else {
      EXPECT_TRUE(problems.empty()) << c.name << "\n" << Lines(problems);
    }
    int bound = 0;
    for (int op = 0; op < kCommandCount; ++op) {
      if (t.handler[op] != UndefinedCommand) ++bound;
    }
    EXPECT_EQ(bound, c.opcode < 0 ? 0 : 1) << c.name;
    if (c.opcode >= 0) {
      EXPECT_EQ(t.handler[c.opcode], HandlerA) << c.name;
    }
  }
}

TEST(CommandBinding, OpcodesThatStayUndefined) {
  // Next to extend02 (0x302) the opcodes up to 0x31f are never dispatched.
  static const CommandBinding rows[] = {{"extend02", HandlerA}};
  const CommandGroup group[] = {{"test", [] { return std::span<const CommandBinding>(rows); }}};
  CommandTable t;
  BindCommands(t, group, nullptr);
  EXPECT_EQ(t.handler[0x302], HandlerA);
  for (int op : {0x026, 0x04e, 0x090, 0x0a7, 0x303, 0x31f}) EXPECT_EQ(t.handler[op], UndefinedCommand) << op;
}

// Sections are whole: once one command of a subsystem's section has a
// handler, every plain command of it must have one.
TEST(CommandBinding, ImplementedSectionsHaveEveryHandler) {
  CommandTable t;
  BindCommands(t, AllCommandGroups(), nullptr);
  const auto commands = AllCommands();
  const auto sections = AllCommandSections();
  // Where each section starts, checked against the table's order.
  std::vector<size_t> start;
  for (const CommandSection& s : sections) {
    const CommandInfo* c = FindCommandByName(s.first);
    ASSERT_NE(c, nullptr) << s.title;
    ASSERT_EQ(c->sub, kNoSub) << s.title;
    size_t i = static_cast<size_t>(c - commands.data());
    if (!start.empty()) {
      ASSERT_GT(i, start.back()) << s.title << " is out of order";
    }
    start.push_back(i);
  }
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(start[0], 0u);
  size_t plain_end = 0;
  while (plain_end < commands.size() && commands[plain_end].sub == kNoSub) ++plain_end;
  int implemented = 0;
  for (size_t k = 0; k < sections.size(); ++k) {
    size_t end = k + 1 < sections.size() ? start[k + 1] : plain_end;
    std::vector<std::string> missing;
    bool any = false;
    for (size_t i = start[k]; i < end; ++i) {
      ASSERT_EQ(commands[i].sub, kNoSub) << commands[i].name;
      if (t.handler[commands[i].opcode] != UndefinedCommand)
        any = true;
      else
        missing.push_back(commands[i].name);
    }
    if (!any) continue;
    ++implemented;
    EXPECT_TRUE(missing.empty()) << sections[k].title << " lacks:\n" << Lines(missing);
  }
  EXPECT_GT(implemented, 0);
}

}  // namespace
