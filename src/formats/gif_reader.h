// GIF files for the plug-in slots, read with giflib: the first image on the
// logical screen (filled with the background colour) as an 8-bit bottom-up
// DIB with the colour table it uses.
#pragma once

#include <cstddef>

#include "formats/plugin_abi.h"

bool LooksLikeGif(const uint8_t* data, size_t size);
// A plug-in result code; on failure both blocks are left empty.
int32_t GifToDib(const uint8_t* data, size_t size, QelboBlock* info, QelboBlock* bits);
