// Where the running instruction is, for the log lines of error boxes, fatal
// stops and undefined commands: the script file, the offset in hex, the
// command's name and the instruction disassembled.
#pragma once

#include <string>

struct Engine;

// "INIT.SO4+0x0010, command let_add (0x20c): let_add v[1], v[2], 3"; an
// opcode the table does not name reads "opcode 0x3ff (no command)". Empty
// when no instruction is running (a box of start-up or of the tick).
std::string CurrentInstructionWhere(const Engine& e);
