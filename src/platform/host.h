// The host: what the engine needs from the operating system, as small
// services. The engine holds the services a backend hands out
// (`Engine::host`) and reaches each through its own pointer; two backends
// provide them: headless (tests, deterministic) and sdl (a real window).
// The file layer is the sixth service; it lives in platform/files/ and is
// reached through Files(e), since its roots and open files are the game's.
#pragma once

#include "platform/audio_output.h"
#include "platform/box_service.h"
#include "platform/event_service.h"
#include "platform/host_events.h"
#include "platform/wall_clock.h"
#include "platform/window_service.h"

// Non-owning; the backend that handed them out outlives the engine's use.
struct HostServices {
  EventService* events = nullptr;   // clock, timers, message loop, input
  WindowService* window = nullptr;  // main window, presenting, frame metrics
  BoxService* boxes = nullptr;      // message boxes and dialogs
  WallClock* wall = nullptr;        // calendar date and time
  AudioOutput* audio = nullptr;     // the sound device the mixer feeds
};

// A backend: owns its services and hands them out.
class Host {
 public:
  virtual ~Host() = default;
  virtual HostServices Services() = 0;
};
