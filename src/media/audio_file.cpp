/*
 * Decodes a sound file through FFmpeg and turns its audio into interleaved stereo float frames at
 * kMixRate. Open sets up demuxer, decoder and resampler in an AudioFileImpl, and has to succeed
 * before Seek or Read is used. Read drains the impl's fifo and calls Decode when it is empty;
 * Decode pulls a frame from the decoder and has Convert append the result. Seek rewinds the stream
 * and leaves a count of samples for Decode to throw away.
 */
#include "media/audio_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/audio_source.h"

struct AudioFileImpl {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  // Counted per channel at the codec's sample rate, not in mix frames.
  int64_t skip = 0;  // input samples still to drop after a seek
  bool eof = false;
  std::vector<float> fifo;  // converted, not yet read
  // Index in floats, so it moves by 2 for each stereo frame.
  size_t fifo_pos = 0;
  uint64_t length = 0;

  ~AudioFileImpl() {
    swr_free(&swr);
    avcodec_free_context(&codec);
    avformat_close_input(&fmt);
    av_packet_free(&packet);
    av_frame_free(&frame);
  }

  // A fresh converter also drops the samples the old one still buffered, which would otherwise be
  // heard after a seek.
  bool ResetConverter() {
    swr_free(&swr);
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    return swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_FLT, kMixRate, &codec->ch_layout, codec->sample_fmt,
                               codec->sample_rate, 0, nullptr) >= 0 &&
           swr_init(swr) >= 0;
  }

  // Grows the fifo by an upper bound, then trims it to what was really written; a conversion error
  // adds nothing. Null data with 0 samples flushes the resampler's tail.
  void Convert(const uint8_t** data, int samples) {
    int cap = swr_get_out_samples(swr, samples) + 32;
    size_t at = fifo.size();
    fifo.resize(at + static_cast<size_t>(cap) * 2);
    uint8_t* dst = reinterpret_cast<uint8_t*>(fifo.data() + at);
    int got = swr_convert(swr, &dst, cap, data, samples);
    fifo.resize(at + static_cast<size_t>(std::max(got, 0)) * 2);
  }

  // Decodes one more packet's worth into the fifo; false at the end.
  bool Decode() {
    while (!eof) {
      int rc = avcodec_receive_frame(codec, frame);
      if (rc == 0) {
        int n = frame->nb_samples;
        // With skip 1500 and frames of 1024 samples, the first frame is dropped whole, the second
        // loses 476 and passes on 548.
        int64_t drop = std::min<int64_t>(skip, n);
        skip -= drop;
        if (drop < n) {
          int bps = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame->format));
          bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format));
          const uint8_t* planes[AV_NUM_DATA_POINTERS];
          int chans = frame->ch_layout.nb_channels;
          for (int p = 0; p < AV_NUM_DATA_POINTERS; ++p) {
            // Planar audio has one pointer per channel, packed audio a single one holding all
            // channels. Dropping 476 samples of 16-bit stereo thus moves each planar pointer 952
            // bytes, the packed one 1904.
            planes[p] = frame->extended_data && (planar ? p < chans : p == 0)
                            ? frame->extended_data[p] + drop * bps * (planar ? 1 : chans)
                            : nullptr;
          }
          Convert(planes, static_cast<int>(n - drop));
        }
        av_frame_unref(frame);
        return true;
      }
      if (rc == AVERROR_EOF) {
        eof = true;
        // The flushed tail may land in the fifo although the result is false, so Read checks both.
        Convert(nullptr, 0);
        return false;
      }
      if (rc != AVERROR(EAGAIN)) return false;
      rc = av_read_frame(fmt, packet);
      if (rc < 0) {
        // A null packet starts draining: the decoder gives out its remaining frames, then
        // AVERROR_EOF. A read error ends the stream the same way.
        avcodec_send_packet(codec, nullptr);
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
    }
    return false;
  }
};

// Defined here because the unique_ptr needs the complete AudioFileImpl to delete it.
AudioFile::AudioFile() = default;
AudioFile::~AudioFile() = default;

bool AudioFile::Open(const std::string& path, bool raw) {
  // A damaged track is reported by its silence, not by FFmpeg on stderr.
  av_log_set_level(AV_LOG_FATAL);
  impl_ = std::make_unique<AudioFileImpl>();
  AudioFileImpl& s = *impl_;
  const AVInputFormat* in = nullptr;
  AVDictionary* opts = nullptr;
  if (raw) {
    in = av_find_input_format("s16le");
    av_dict_set(&opts, "sample_rate", "44100", 0);
    av_dict_set(&opts, "ch_layout", "stereo", 0);
  }
  int rc = avformat_open_input(&s.fmt, path.c_str(), in, &opts);
  av_dict_free(&opts);
  if (rc < 0 || avformat_find_stream_info(s.fmt, nullptr) < 0) return false;
  s.stream = av_find_best_stream(s.fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (s.stream < 0) return false;
  AVStream* st = s.fmt->streams[s.stream];
  const AVCodec* dec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!dec) return false;
  s.codec = avcodec_alloc_context3(dec);
  if (!s.codec || avcodec_parameters_to_context(s.codec, st->codecpar) < 0 || avcodec_open2(s.codec, dec, nullptr) < 0)
    return false;
  if (s.codec->sample_rate <= 0 || s.codec->ch_layout.nb_channels <= 0 || !s.ResetConverter()) return false;
  s.packet = av_packet_alloc();
  s.frame = av_frame_alloc();
  if (st->duration > 0 && st->time_base.den > 0)
    s.length = static_cast<uint64_t>(av_rescale_q(st->duration, st->time_base, AVRational{1, kMixRate}));
  else if (s.fmt->duration > 0)
    s.length = static_cast<uint64_t>(av_rescale(s.fmt->duration, kMixRate, AV_TIME_BASE));
  return s.packet && s.frame;
}

bool AudioFile::Seek(uint64_t mix_frame) {
  if (!impl_ || !impl_->codec) return false;
  AudioFileImpl& s = *impl_;
  AVStream* st = s.fmt->streams[s.stream];
  // Seek to the start and decode forward: exact for every format, and a
  // track is read from its start far more often than from its middle.
  int64_t target = av_rescale(static_cast<int64_t>(mix_frame), s.codec->sample_rate, kMixRate);
  if (av_seek_frame(s.fmt, s.stream, st->start_time != AV_NOPTS_VALUE ? st->start_time : 0, AVSEEK_FLAG_BACKWARD) < 0)
    return false;
  // Also takes the decoder out of draining, so a file played to its end can be read again.
  avcodec_flush_buffers(s.codec);
  s.eof = false;
  s.fifo.clear();
  s.fifo_pos = 0;
  // Mix frame 48000 of a 44100 Hz file gives 44100 samples to drop.
  s.skip = target;
  return s.ResetConverter();
}

size_t AudioFile::Read(float* out, size_t frames) {
  if (!impl_ || !impl_->codec) return 0;
  AudioFileImpl& s = *impl_;
  size_t done = 0;
  while (done < frames) {
    size_t have = (s.fifo.size() - s.fifo_pos) / 2;
    if (have == 0) {
      s.fifo.clear();
      s.fifo_pos = 0;
      if (!s.Decode() && s.fifo.empty()) break;
      continue;
    }
    size_t n = std::min(have, frames - done);
    std::memcpy(out + done * 2, s.fifo.data() + s.fifo_pos, n * 2 * sizeof(float));
    s.fifo_pos += n * 2;
    done += n;
  }
  return done;
}

uint64_t AudioFile::LengthFrames() const { return impl_ ? impl_->length : 0; }
