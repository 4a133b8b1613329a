// The copy with a meter: InitCopyFileMeter starts it, the run mode
// kMeterCopy moves one chunk per engine step and grows the meter.
#pragma once

#include <cstdint>

struct Engine;

// Registers the kMeterCopy handler (start-up).
void RegisterCopyMeterMode(Engine& e);
// One chunk: 0 done, 1 failed, -1 not finished. Failed or done, the files
// are closed; the destination replaces its target only when complete.
int CopyFileMeter(Engine& e);
// The meter's width for what has been copied: (total - remaining) * width /
// total, truncated and limited to 0 .. width; width when total <= 0.
int32_t MeterWidth(int64_t total, int64_t remaining, int32_t width);
// Closes what a copy left open (the engine reset, a new copy).
void EndCopyMeter(Engine& e);
