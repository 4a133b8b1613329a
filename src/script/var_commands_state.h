// State of the variable and arithmetic commands.
#pragma once

#include <cstdint>

struct VarCommandState {};
