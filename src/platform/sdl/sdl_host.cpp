#include "platform/sdl/sdl_host.h"

std::unique_ptr<Host> CreateSdlHost(Logger*) { return nullptr; }
