// State of the debug subsystem.
#pragma once

#include <cstdint>

struct DebugState {};
