// One CP932 character to Unicode, for looking glyphs up in the font.
#pragma once

#include <cstdint>

// `code` is a one-byte character (below 0x100) or lead byte x 256 + trail
// byte. The NEC and IBM extension rows convert; codes CP932 leaves
// unassigned give 0. 0x5C is the yen sign, as Japanese system fonts draw it.
char32_t Cp932CodeToUnicode(uint16_t code);
