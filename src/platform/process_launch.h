// Starting other programs: never through a shell. The program and each
// argument are separate entries of argv, so nothing in them is parsed.
#pragma once

#include <string>
#include <vector>

// Starts argv[0] (looked up on PATH when it holds no '/') with the
// arguments as given, in directory `dir` (empty: ours), its standard input
// from /dev/null. Not waited for. The child's pid, or -1 with the reason.
int LaunchProgram(const std::vector<std::string>& argv, const std::string& dir, std::string* why);
// Collects the children that have ended, so none is left a zombie; the
// pids still running stay in the list.
void ReapPrograms(std::vector<int>* pids);
