// The key-wait mark: an animation shown while a page or key wait lasts, and
// what restores the picture under it when the wait ends.
#pragma once

#include <cstdint>

struct Engine;

void StartWaitMark(Engine& e);
void StopWaitMark(Engine& e);
