// State of the graphics subsystem.
#pragma once

#include <cstdint>

struct GraphicsState {};
