// The engine: all state of one running game, one plain struct per subsystem.
// Handlers and services take Engine&; nothing lives outside it, so a test
// builds a fresh engine in microseconds and two engines can share a process.
#pragma once

#include "debug/debug_state.h"
#include "graphics/graphics_state.h"
#include "media/media_state.h"
#include "platform/host.h"
#include "platform/logger.h"
#include "runtime/engine_hooks.h"
#include "runtime/runtime_state.h"
#include "script/script_state.h"
#include "storage/storage_state.h"
#include "system/system_state.h"
#include "text/text_state.h"

struct Engine {
  HostServices host;  // not owned; set before anything runs
  Logger log;
  EngineHooks hooks;  // calls up from lower layers, filled by start-up
  RuntimeState runtime;
  ScriptState script;
  StorageState storage;
  GraphicsState graphics;
  TextState text;
  MediaState media;
  SystemState system;
  DebugState debug;
};
