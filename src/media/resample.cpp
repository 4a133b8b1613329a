/*
 * Turns raw samples into interleaved stereo float at kMixRate. ResampleToMix picks the converter's
 * input format, converts everything in one call, drains what is held back, then cuts or pads to
 * the length from MixFramesFor. The output is cleared first, so a refusal leaves it empty.
 */
#include "media/resample.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include "media/audio_source.h"

uint64_t MixFramesFor(uint64_t frames, uint32_t rate) {
  // The product is taken in 128 bits so it cannot wrap before the division; the result rounds
  // down.
  return rate ? static_cast<uint64_t>(static_cast<unsigned __int128>(frames) * kMixRate / rate) : 0;
}

bool ResampleToMix(const WaveFormat& f, std::span<const uint8_t> data, std::vector<float>* out) {
  out->clear();
  if (f.block_align == 0 || f.sample_rate == 0) return false;
  AVSampleFormat in_fmt = AV_SAMPLE_FMT_NONE;
  if (f.format_tag == kWaveFormatFloat && f.bits == 32) in_fmt = AV_SAMPLE_FMT_FLT;
  if (f.format_tag == kWaveFormatPcm) {
    if (f.bits == 8) in_fmt = AV_SAMPLE_FMT_U8;
    if (f.bits == 16) in_fmt = AV_SAMPLE_FMT_S16;
    if (f.bits == 32) in_fmt = AV_SAMPLE_FMT_S32;
  }
  if (in_fmt == AV_SAMPLE_FMT_NONE) return false;
  const size_t in_frames = data.size() / f.block_align;
  // Less than one whole frame is a success with empty output.
  if (in_frames == 0) return true;
  // The converter counts samples in int.
  if (in_frames > 0x7FFFFFFF) return false;

  // Mono is converted as mono and then sent to both sides at full level,
  // as a mono sound plays; more channels are mixed down to stereo.
  const bool mono = f.channels == 1;
  const AVChannelLayout mono_layout = AV_CHANNEL_LAYOUT_MONO, stereo_layout = AV_CHANNEL_LAYOUT_STEREO;
  AVChannelLayout out_layout = mono ? mono_layout : stereo_layout;
  const size_t out_channels = mono ? 1 : 2;
  AVChannelLayout in_layout;
  av_channel_layout_default(&in_layout, f.channels);
  SwrContext* swr = nullptr;
  if (swr_alloc_set_opts2(&swr, &out_layout, AV_SAMPLE_FMT_FLT, kMixRate, &in_layout, in_fmt,
                          static_cast<int>(f.sample_rate), 0, nullptr) < 0 ||
      swr_init(swr) < 0) {
    swr_free(&swr);
    av_channel_layout_uninit(&in_layout);
    return false;
  }
  // The converter's own delay is flushed at the end, so the output has the
  // exact length the input's duration asks for.
  const uint64_t want = MixFramesFor(in_frames, f.sample_rate);
  const int capacity = swr_get_out_samples(swr, static_cast<int>(in_frames)) + 64;
  // Sized for two channels even for mono, which is widened in place below.
  out->assign(static_cast<size_t>(capacity) * 2 + 128, 0.0f);
  uint8_t* dst = reinterpret_cast<uint8_t*>(out->data());
  const uint8_t* src = data.data();
  int got = swr_convert(swr, &dst, capacity, &src, static_cast<int>(in_frames));
  int total = got > 0 ? got : 0;
  while (got > 0 && total < capacity) {
    dst = reinterpret_cast<uint8_t*>(out->data() + static_cast<size_t>(total) * out_channels);
    got = swr_convert(swr, &dst, capacity - total, nullptr, 0);
    if (got > 0) total += got;
  }
  swr_free(&swr);
  av_channel_layout_uninit(&in_layout);
  const size_t n = static_cast<size_t>(std::min<uint64_t>(want, static_cast<uint64_t>(total)));
  // Runs backwards, since going forwards the write to index 1 for frame 0 would destroy sample 1
  // before it is read.
  if (mono) {
    for (size_t i = n; i-- > 0;) (*out)[2 * i] = (*out)[2 * i + 1] = (*out)[i];
  }
  out->resize(n * 2);
  // Missing frames become silence: 990 converted of 1000 wanted leaves 10 zero frames.
  out->resize(want * 2, 0.0f);
  return true;
}
