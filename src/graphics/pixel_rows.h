// Row kernels of the 24-bit tone, blend and keyed copies: a scalar form
// through the level and blend tables, and an SSE2 form that computes the
// same table entries arithmetically. Both give identical bytes.
#pragma once

#include <cstdint>

// Channel parameters are in pixel byte order: [0] blue, [1] green, [2] red.
void ToneRowScalar(uint8_t* o, const uint8_t* a, int64_t pixels, const uint8_t level[3]);
void ToneRow(uint8_t* o, const uint8_t* a, int64_t pixels, const uint8_t level[3]);
void BlendRowScalar(uint8_t* o, const uint8_t* a, const uint8_t* b, int64_t pixels, const uint8_t weight[3]);
void BlendRow(uint8_t* o, const uint8_t* a, const uint8_t* b, int64_t pixels, const uint8_t weight[3]);
// Copies the pixels that differ from the key colour (blue, green, red).
void KeyCopyRow24Scalar(uint8_t* d, const uint8_t* s, int64_t pixels, const uint8_t key[3]);
void KeyCopyRow24(uint8_t* d, const uint8_t* s, int64_t pixels, const uint8_t key[3]);
// 8-bit indexes to 24-bit pixels through a table of 0x00RRGGBB colours.
void ConvertRow8To24(uint8_t* d, const uint8_t* s, int64_t pixels, const uint32_t* colours);
