#include "media/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include "media/audio_source.h"

namespace {

// Far beyond any video a game shipped; larger claims are damaged headers.
constexpr int32_t kMaxSide = 8192;
// Packets read without anything coming out before a stream counts as
// broken: a damaged file ends, it never spins.
constexpr int kMaxFruitlessReads = 4096;

std::string AvError(int rc) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(rc, buf, sizeof buf);
  return buf;
}

}  // namespace

struct VideoFileImpl {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* sound = nullptr;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int video_stream = -1, sound_stream = -1;
  int64_t start = AV_NOPTS_VALUE;  // the video stream's first time stamp
  int64_t last_pts_us = -1;
  bool input_done = false, video_done = false, sound_done = true;
  bool mono = false;
  int32_t out_w = 0, out_h = 0;
  int64_t frame_us = 40000;
  // What Open decoded to prove the stream: the first picture and the sound
  // before it, handed out first.
  AVFrame* first = nullptr;
  std::vector<float> early_sound;

  ~VideoFileImpl() {
    sws_freeContext(sws);
    swr_free(&swr);
    avcodec_free_context(&video);
    avcodec_free_context(&sound);
    avformat_close_input(&fmt);
    av_packet_free(&packet);
    av_frame_free(&frame);
    av_frame_free(&first);
  }

  AVCodecContext* OpenDecoder(int stream) {
    const AVCodecParameters* par = fmt->streams[stream]->codecpar;
    const AVCodec* dec = avcodec_find_decoder(par->codec_id);
    if (!dec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(dec);
    // One thread: the decoder thread is the video's whole cost.
    if (c) c->thread_count = 1;
    if (!c || avcodec_parameters_to_context(c, par) < 0 || avcodec_open2(c, dec, nullptr) < 0) {
      avcodec_free_context(&c);
      return nullptr;
    }
    return c;
  }

  bool OpenResampler() {
    AVChannelLayout in;
    if (sound->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || sound->ch_layout.nb_channels <= 0)
      av_channel_layout_default(&in, std::max(sound->ch_layout.nb_channels, 1));
    else if (av_channel_layout_copy(&in, &sound->ch_layout) < 0)
      return false;
    // Mono goes to both sides at full level, as mono sounds play.
    mono = in.nb_channels == 1;
    AVChannelLayout out = mono ? AVChannelLayout AV_CHANNEL_LAYOUT_MONO : AVChannelLayout AV_CHANNEL_LAYOUT_STEREO;
    bool ok = sound->sample_rate > 0 &&
              swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_FLT, kMixRate, &in, sound->sample_fmt, sound->sample_rate,
                                  0, nullptr) >= 0 &&
              swr_init(swr) >= 0;
    av_channel_layout_uninit(&in);
    return ok;
  }

  void ConvertSound(const uint8_t** data, int samples, std::vector<float>* out) {
    if (!swr) return;
    int cap = swr_get_out_samples(swr, samples) + 32;
    if (cap <= 0) return;
    size_t at = out->size();
    size_t chans = mono ? 1 : 2;
    out->resize(at + static_cast<size_t>(cap) * 2);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out->data() + at);
    int got = std::max(swr_convert(swr, &dst, cap, data, samples), 0);
    if (chans == 1) {
      float* p = out->data() + at;
      for (int i = got; i-- > 0;) p[2 * i] = p[2 * i + 1] = p[i];
    }
    out->resize(at + static_cast<size_t>(got) * 2);
  }

  // The decoded frame as a picture at the output size; false for a frame
  // that cannot be converted (it is skipped).
  bool ConvertPicture(VideoPicture* p) {
    if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxSide || frame->height > kMaxSide ||
        frame->format < 0)
      return false;
    int32_t w = out_w > 0 ? out_w : frame->width, h = out_h > 0 ? out_h : frame->height;
    sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), w, h,
                               AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return false;
    const size_t bytes = static_cast<size_t>(w) * h * 3;
    // A little slack: the converter's wide stores may pass the last row.
    p->bgr.assign(bytes + 64, 0);
    uint8_t* dst[4] = {p->bgr.data(), nullptr, nullptr, nullptr};
    int lines[4] = {w * 3, 0, 0, 0};
    if (sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, lines) != h) return false;
    p->bgr.resize(bytes);
    p->width = w;
    p->height = h;
    int64_t ts = frame->best_effort_timestamp;
    const AVRational tb = fmt->streams[video_stream]->time_base;
    if (ts != AV_NOPTS_VALUE && tb.num > 0 && tb.den > 0) {
      if (start == AV_NOPTS_VALUE) start = ts;
      p->pts_us = std::max<int64_t>(av_rescale_q(ts - start, tb, AVRational{1, 1000000}), 0);
    } else {
      p->pts_us = last_pts_us < 0 ? 0 : last_pts_us + frame_us;
    }
    last_pts_us = p->pts_us;
    return true;
  }

  // The next decoded item: a picture left in `frame` (the caller converts
  // and releases it) or sound appended to *out.
  VideoItem Pump(std::vector<float>* out, std::string* why) {
    int fruitless = 0;
    while (fruitless < kMaxFruitlessReads) {
      if (!video_done) {
        int rc = avcodec_receive_frame(video, frame);
        if (rc == 0) return VideoItem::kPicture;
        if (rc == AVERROR_EOF) video_done = true;
      }
      if (!sound_done) {
        int rc = avcodec_receive_frame(sound, frame);
        if (rc == 0) {
          size_t before = out->size();
          ConvertSound(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples, out);
          av_frame_unref(frame);
          if (out->size() > before) return VideoItem::kSound;
          ++fruitless;
          continue;
        }
        if (rc == AVERROR_EOF) {
          sound_done = true;
          size_t before = out->size();
          ConvertSound(nullptr, 0, out);  // what the converter still holds
          if (out->size() > before) return VideoItem::kSound;
        }
      }
      if (video_done && sound_done) return VideoItem::kEnd;
      if (input_done) {
        // Both decoders have been flushed; what is left comes out above.
        // A decoder that neither gives nor ends is broken.
        ++fruitless;
        continue;
      }
      int rc = av_read_frame(fmt, packet);
      if (rc < 0) {
        // The end of the file, or a damaged rest of it: flush what the
        // decoders hold.
        input_done = true;
        avcodec_send_packet(video, nullptr);
        if (sound) avcodec_send_packet(sound, nullptr);
        continue;
      }
      if (packet->stream_index == video_stream && !video_done) {
        avcodec_send_packet(video, packet);
      } else if (packet->stream_index == sound_stream && !sound_done) {
        avcodec_send_packet(sound, packet);
      }
      av_packet_unref(packet);
      ++fruitless;
    }
    *why = "the stream gives nothing more";
    return VideoItem::kError;
  }

  VideoItem Next(VideoPicture* picture, std::vector<float>* out, std::string* why) {
    for (int skipped = 0; skipped < kMaxFruitlessReads; ++skipped) {
      VideoItem item = Pump(out, why);
      if (item != VideoItem::kPicture) return item;
      bool ok = ConvertPicture(picture);
      av_frame_unref(frame);
      if (ok) return item;
    }
    *why = "no picture converts";
    return VideoItem::kError;
  }
};

VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

bool VideoFile::Open(const std::string& path, std::string* why) {
  // Damaged files are reported through our log, not on stderr.
  av_log_set_level(AV_LOG_FATAL);
  impl_ = std::make_unique<VideoFileImpl>();
  VideoFileImpl& s = *impl_;
  int rc = avformat_open_input(&s.fmt, path.c_str(), nullptr, nullptr);
  if (rc < 0) {
    *why = "not a video FFmpeg can open (" + AvError(rc) + ")";
    return false;
  }
  if ((rc = avformat_find_stream_info(s.fmt, nullptr)) < 0) {
    *why = "no stream information (" + AvError(rc) + ")";
    return false;
  }
  s.video_stream = av_find_best_stream(s.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (s.video_stream < 0) {
    *why = "no picture stream";
    return false;
  }
  const AVCodecParameters* par = s.fmt->streams[s.video_stream]->codecpar;
  if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide) {
    *why = "a picture size out of range";
    return false;
  }
  if (!(s.video = s.OpenDecoder(s.video_stream))) {
    *why = "no decoder for its pictures";
    return false;
  }
  s.sound_stream = av_find_best_stream(s.fmt, AVMEDIA_TYPE_AUDIO, -1, s.video_stream, nullptr, 0);
  if (s.sound_stream >= 0) {
    // Sound that cannot be decoded leaves the pictures silent.
    s.sound = s.OpenDecoder(s.sound_stream);
    if (s.sound && !s.OpenResampler()) avcodec_free_context(&s.sound);
    s.sound_done = s.sound == nullptr;
    if (!s.sound) s.sound_stream = -1;
  }
  for (unsigned i = 0; i < s.fmt->nb_streams; ++i)
    if (static_cast<int>(i) != s.video_stream && static_cast<int>(i) != s.sound_stream)
      s.fmt->streams[i]->discard = AVDISCARD_ALL;
  AVRational rate = av_guess_frame_rate(s.fmt, s.fmt->streams[s.video_stream], nullptr);
  if (rate.num > 0 && rate.den > 0)
    s.frame_us = std::clamp<int64_t>(av_rescale(1000000, rate.den, rate.num), 1000, 1000000);
  s.packet = av_packet_alloc();
  s.frame = av_frame_alloc();
  if (!s.packet || !s.frame) {
    *why = "out of memory";
    return false;
  }
  info_.width = par->width;
  info_.height = par->height;
  info_.has_sound = s.sound != nullptr;
  info_.frame_us = s.frame_us;
  // A file counts as playable once its first picture decodes and converts.
  for (;;) {
    VideoItem item = s.Pump(&s.early_sound, why);
    if (item == VideoItem::kSound) continue;
    if (item != VideoItem::kPicture) {
      if (why->empty()) *why = "no picture decodes";
      return false;
    }
    VideoPicture probe;
    bool ok = s.ConvertPicture(&probe);
    if (ok) s.first = av_frame_clone(s.frame);
    av_frame_unref(s.frame);
    if (!ok) continue;
    if (!s.first) {
      *why = "out of memory";
      return false;
    }
    info_.width = probe.width;
    info_.height = probe.height;
    return true;
  }
}

bool VideoFile::SetOutputSize(int32_t width, int32_t height) {
  if (!impl_ || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  impl_->out_w = width;
  impl_->out_h = height;
  return true;
}

VideoItem VideoFile::Next(VideoPicture* picture, std::vector<float>* sound, std::string* why) {
  if (!impl_ || !impl_->video) {
    *why = "not open";
    return VideoItem::kError;
  }
  VideoFileImpl& s = *impl_;
  if (!s.early_sound.empty()) {
    sound->insert(sound->end(), s.early_sound.begin(), s.early_sound.end());
    s.early_sound.clear();
    return VideoItem::kSound;
  }
  if (s.first) {
    // The picture Open decoded, converted at the size asked since.
    av_frame_unref(s.frame);
    av_frame_move_ref(s.frame, s.first);
    av_frame_free(&s.first);
    s.last_pts_us = -1;
    bool ok = s.ConvertPicture(picture);
    av_frame_unref(s.frame);
    if (ok) return VideoItem::kPicture;
  }
  return s.Next(picture, sound, why);
}
