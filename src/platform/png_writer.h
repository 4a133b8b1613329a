// Screenshots: a 24-bit picture written as a PNG file.
#pragma once

#include <cstdint>
#include <string>

// `bgr` is top-down, blue-green-red, `stride` bytes a row. False with `why`.
bool WritePng(const std::string& path, const uint8_t* bgr, int width, int height, int stride, std::string* why);
