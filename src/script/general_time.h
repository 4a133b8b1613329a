// The local time as get_time gives it.
#pragma once

#include <cstdint>
#include <ctime>

// Year, month (1-12), day of the week (0 = Sunday), day, hour, minute,
// second, millisecond of the instant (sec, ms) in local time. 0 when the
// instant cannot be converted.
int LocalTimeFields(time_t sec, int32_t ms, int32_t out[8]);
// The current instant of the real-time clock.
void NowInstant(time_t* sec, int32_t* ms);
