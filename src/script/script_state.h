// State of the script engine, one struct per concern.
#pragma once

#include "script/calls_state.h"
#include "script/command_table.h"
#include "script/events_state.h"
#include "script/exec_state.h"
#include "script/general_state.h"
#include "script/var_commands_state.h"
#include "script/vars_state.h"

struct ScriptState {
  CommandTable commands;
  ExecState exec;
  VarState vars;
  VarCommandState varcmd;
  CallState calls;
  EventState events;
  GeneralState general;
};
