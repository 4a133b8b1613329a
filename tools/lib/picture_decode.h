// Picture files of the engine read through the engine's own readers, for
// the tools: what a game would draw, as a picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"

enum class PictureFormat { kUnknown, kPng, kBmp, kPt1, kGrph256, kGrph16 };

// From the first bytes ("BM", the PNG signature), else from the name's
// extension (.pt1 and .bmp not starting "BM": PT1; .g256; .g16).
PictureFormat GuessPictureFormat(const std::string& name, const std::vector<uint8_t>& file);
// The format a new file of this name is written in.
PictureFormat OutputPictureFormat(const std::string& name);
PictureFormat PictureFormatByName(const std::string& word);  // "png", "bmp", "pt1", "grph256", "grph16"
const char* PictureFormatName(PictureFormat f);

struct PictureInfo {
  PictureFormat format = PictureFormat::kUnknown;
  int32_t width = 0, height = 0;
  int32_t x = 0, y = 0;  // stored position
  int64_t key = -1;      // stored key, -1 none
  int version = 0;       // PT1 version, BMP bits per pixel
  bool truncated = false;
};

// Reads the header only.
bool ReadPictureInfo(PictureFormat f, const std::vector<uint8_t>& file, PictureInfo* info, std::string* why);
// The whole picture: 8-bit BMP, Grph256 and Grph16 indexed, the rest true
// colour. A stream that ends early leaves the rest black and sets
// info->truncated.
bool DecodePicture(PictureFormat f, const std::vector<uint8_t>& file, Picture* out, PictureInfo* info,
                   std::string* why);
