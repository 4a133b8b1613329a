// The runtime's own decoders behind every "*.spi" slot that has no native
// plug-in: the picture formats such plug-ins read (PNG, GIF, TIFF, WebP,
// and JPEG through the engine's decoder), with the entry points and calling
// conventions of a plug-in.
#pragma once

#include "formats/plugin_abi.h"

// What the stand-in reads, by the first 2048 bytes; null when nothing.
const char* StandinFormat(const char* file_name, const uint8_t* head);

// The four entry points. GetPicture hands 8-bit indexed pictures over with
// their colour table and everything else as 24 bits (alpha is dropped).
extern "C" int32_t StandinGetPluginInfo(int32_t info_number, char* buf, int32_t buf_len);
extern "C" int32_t StandinIsSupported(const char* file_name, const uint8_t* head);
extern "C" int32_t StandinGetPictureInfo(const uint8_t* file, int64_t length, uint32_t flag, QelboPictureInfo* info);
extern "C" int32_t StandinGetPicture(const uint8_t* file, int64_t length, uint32_t flag, QelboBlock* info,
                                     QelboBlock* bits, QelboProgress progress, int64_t data);
