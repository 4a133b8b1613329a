// PNG files for the plug-in slots, read with libpng into a bottom-up DIB:
// 8-bit palette pictures (and those of fewer bits, widened) keep their
// colour table, everything else becomes 24 bits with alpha dropped.
#pragma once

#include <cstddef>

#include "formats/plugin_abi.h"

bool LooksLikePng(const uint8_t* data, size_t size);
// A plug-in result code; on failure both blocks are left empty.
int32_t PngToDib(const uint8_t* data, size_t size, QelboBlock* info, QelboBlock* bits);
