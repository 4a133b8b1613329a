// Conversion of PCM samples of any rate and layout to the mixer's stereo
// float at the mix rate, through libswresample.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/wav.h"

// Converts whole frames of `data` in format f; false when the converter
// refuses the format.
bool ResampleToMix(const WaveFormat& f, std::span<const uint8_t> data, std::vector<float>* out);

// Frames at the mix rate that `frames` input frames at `rate` give.
uint64_t MixFramesFor(uint64_t frames, uint32_t rate);
