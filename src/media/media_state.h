// State of the media subsystem.
#pragma once

#include <cstdint>

struct MediaState {};
