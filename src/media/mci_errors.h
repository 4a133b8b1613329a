// The error numbers the CD and video commands give scripts, in the range
// of the device errors games were written against, and their texts for
// _get_mci_error_text (UTF-8 here; CP932 in the script's variable).
#pragma once

#include <cstdint>

constexpr int32_t kMciErrorNone = 0;
constexpr int32_t kMciErrorNotReady = 276;    // CD: no track files at all
constexpr int32_t kMciErrorOutOfRange = 282;  // CD: a position outside the tracks
constexpr int32_t kMciErrorBadVideo = 296;    // a video that cannot be opened or decoded
constexpr int32_t kMciErrorNoWindow = 297;    // the display window number is outside the table
constexpr int32_t kMciErrorBadRect = 298;     // a negative or empty rectangle

// The text of an error number; numbers without one have the unknown text.
const char* MciErrorText(int32_t code);
