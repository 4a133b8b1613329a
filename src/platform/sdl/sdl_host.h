// The SDL2 backend: a real window, keyboard, mouse and focus, ImGui boxes.
#pragma once

#include <memory>

#include "platform/host.h"
#include "platform/present_options.h"

struct Logger;

// Returns null when no display can be opened.
std::unique_ptr<Host> CreateSdlHost(Logger* log);
std::unique_ptr<Host> CreateSdlHost(Logger* log, const PresentOptions& present);
