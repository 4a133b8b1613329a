// What run_program and shell_execute may start. Nothing is ever handed to a
// shell: the game's own executable starts a new engine on the game, a
// document of the game or a web or mail address is opened by the desktop's
// opener with the target as one argument, and everything else is refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Engine;

enum class LaunchKind { kRefused, kEngine, kOpen };

struct LaunchPlan {
  LaunchKind kind = LaunchKind::kRefused;
  std::vector<std::string> argv;  // what to start (UTF-8 host strings)
  std::string reason;             // why it was refused, or what it opens (UTF-8)
};

// A command line (CP932) split as Windows splits one: spaces separate, a
// double quote groups, backslashes stay as they are.
std::vector<std::string> SplitCommandLine(std::string_view line);
// The plan for a command line run in `directory` (CP932, empty: the current
// directory).
LaunchPlan PlanLaunch(Engine& e, const std::string& command_line, const std::string& directory);
// Starts a plan; false when it was refused or could not start. Logged.
bool RunLaunchPlan(Engine& e, const LaunchPlan& plan, const char* what);
// What a menu entry runs for a plan that is not refused: for the game, the
// player binary on the game directory (without the options of this run);
// otherwise the plan's own command.
std::vector<std::string> EntryExec(const Engine& e, const LaunchPlan& plan);
