// State of the system subsystem.
#pragma once

#include <cstdint>

struct SystemState {};
