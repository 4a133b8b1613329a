// TGA, PNM (binary PGM and PPM of 8 bits), PSD, Softimage PIC and BMP files
// for the plug-in slots, read with stb_image (Debian's libstb) into a
// bottom-up 24-bit DIB: colour tables are expanded, alpha is dropped, 16-bit
// samples are brought to 8 bits. (Its Radiance HDR reader loops for ever on
// a run of length 0, so HDR is not taken.)
#pragma once

#include <cstddef>

#include "formats/plugin_abi.h"

// The format of a file by its signature ("PNM", "PSD", "PIC", "BMP"), or
// null.
const char* StbFormatOf(const uint8_t* data, size_t size);
// TGA has no signature: a header whose fields all hold values the format
// allows. Callers also ask for the name's extension where they have it.
bool LooksLikeTga(const uint8_t* data, size_t size);
// A plug-in result code; on failure both blocks are left empty.
int32_t StbToDib(const uint8_t* data, size_t size, QelboBlock* info, QelboBlock* bits);
