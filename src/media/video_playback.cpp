#include "media/video_playback.h"

#include <algorithm>
#include <filesystem>

#include "graphics/video_layer.h"
#include "graphics/window_table.h"
#include "media/mci_errors.h"
#include "media/media_engine.h"
#include "media/video_decoder.h"
#include "media/video_sound_source.h"
#include "platform/event_service.h"
#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"
#include "storage/file_access.h"
#include "storage/storage_state.h"

namespace {

constexpr int64_t kTickUs = 16000;
constexpr int32_t kMaxSide = 8192;

bool HasBackslash(const char* s) {
  for (const char* p = s; *p; ++p) {
    if (IsCp932Lead(*p) && p[1]) {
      ++p;
      continue;
    }
    if (*p == '\\') return true;
  }
  return false;
}

struct Placement {
  int32_t layer = 0;
  bool full_screen = false;
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// (w, h) scaled to fit inside (cw, ch), keeping its proportions.
void Fit(int32_t w, int32_t h, int32_t cw, int32_t ch, int32_t* fw, int32_t* fh) {
  if (int64_t{w} * ch <= int64_t{h} * cw) {
    *fh = ch;
    *fw = static_cast<int32_t>(std::max<int64_t>(int64_t{w} * ch / h, 1));
  } else {
    *fw = cw;
    *fh = static_cast<int32_t>(std::max<int64_t>(int64_t{h} * cw / w, 1));
  }
}

// Where the pictures of a (vw x vh) video go. A real window shows them in
// its own client area; a memory surface or a free record in the main
// window's, where its pictures are seen.
int32_t Place(Engine& e, const VideoPlace& p, int32_t vw, int32_t vh, Placement* out) {
  if (p.window < 0 || p.window >= kWindowCount) return kMciErrorNoWindow;
  SubWin* win = Win(e, p.window);
  int32_t layer = win && win->surface && p.window != kMainWindow && IsRealWindow(*win) ? p.window : kMainWindow;
  const Layer& l = e.graphics.windows[layer].layer;
  if (l.w <= 0 || l.h <= 0) return kMciErrorNoWindow;
  out->layer = layer;
  if (p.mode == 1) {
    // Full screen: the whole canvas (window 0's size), centred on black.
    const Layer& main = e.graphics.windows[kMainWindow].layer;
    if (main.w <= 0 || main.h <= 0) return kMciErrorNoWindow;
    out->full_screen = true;
    Fit(vw, vh, main.w, main.h, &out->w, &out->h);
    out->x = (main.w - out->w) / 2;
    out->y = (main.h - out->h) / 2;
    return kMciErrorNone;
  }
  if (p.width != 0) {
    if (p.width < 0 || p.height <= 0 || p.width > kMaxSide || p.height > kMaxSide) return kMciErrorBadRect;
    *out = {layer, false, p.x, p.y, p.width, p.height};
    return kMciErrorNone;
  }
  // Its own size at the window's origin; a video larger than the window is
  // scaled into it rather than cut off.
  out->x = out->y = 0;
  out->w = vw;
  out->h = vh;
  if (vw > l.w || vh > l.h) Fit(vw, vh, l.w, l.h, &out->w, &out->h);
  return kMciErrorNone;
}

// Opens the video of the stored request: file, placement, decoder, sound.
int32_t OpenVideo(Engine& e) {
  VideoState& v = e.media.video;
  const VideoRequest& r = v.request;
  auto file = std::make_unique<VideoFile>();
  std::string why;
  if (!file->Open(r.path, &why)) {
    LogWrite(e.log, LogLevel::kWarn, "video: %s: %s", r.path.c_str(), why.c_str());
    return kMciErrorBadVideo;
  }
  Placement p;
  const VideoInfo& info = file->Info();
  int32_t rc = Place(e, VideoPlace{r.window, r.x, r.y, r.width, r.height, r.mode}, info.width, info.height, &p);
  if (rc != kMciErrorNone) return rc;
  if (!file->SetOutputSize(p.w, p.h)) return kMciErrorBadRect;
  MediaState& m = e.media;
  // Headless runs decode in step with the ticks; in a window the decoder
  // runs ahead on its own and late pictures are skipped.
  v.lockstep = !m.use_audio_device;
  v.queue = std::make_shared<VideoQueue>(v.lockstep, VideoQueueLimits{});
  v.layer = p.layer;
  v.full_screen = p.full_screen;
  v.x = p.x;
  v.y = p.y;
  v.w = p.w;
  v.h = p.h;
  v.has_sound = info.has_sound;
  v.sound_over = false;
  v.clock_us = 0;
  v.last_ms = e.host.events ? e.host.events->TimeMs() : 0;
  v.frame_us = info.frame_us;
  v.last_pts_us = -1;
  v.shown = 0;
  v.decoder = std::make_shared<VideoDecoder>(std::move(file), v.queue);
  v.sound_play_id = v.has_sound ? MediaMixer(e).Play(MixChannel::kVideo, MakeVideoSoundSource(v.queue)) : 0;
  return kMciErrorNone;
}

// Closes the open video; its last picture stays until hidden.
void CloseVideo(Engine& e) {
  VideoState& v = e.media.video;
  if (v.sound_play_id && e.media.mixer) e.media.mixer->Stop(MixChannel::kVideo);
  v.sound_play_id = 0;
  v.decoder.reset();  // closes the queue and joins the thread
  v.queue.reset();
}

// The end of a play: done, or the next of its repeats.
void VideoEnded(Engine& e) {
  VideoState& v = e.media.video;
  if (v.queue->Failed())
    LogWrite(e.log, LogLevel::kWarn, "video: %s: %s", v.request.path.c_str(), v.decoder->Why().c_str());
  CloseVideo(e);
  if (v.repeat == 1) {
    StopVideo(e);
    return;
  }
  if (v.repeat > 1) --v.repeat;
  if (OpenVideo(e) != kMciErrorNone) StopVideo(e);
}

}  // namespace

bool FindVideoFile(Engine& e, const char* name, std::string* path) {
  DiskFileSystem& fs = Files(e);
  bool found = false;
  auto try_name = [&](const char* n) {
    std::string p;
    std::error_code ec;
    if (!found && fs.ResolveExisting(n, &p) && std::filesystem::is_regular_file(p, ec)) *path = p, found = true;
  };
  if (HasBackslash(name)) {
    try_name(name);
  } else {
    char buf[kNameBuffer * 2];
    for (const char* dir : {e.storage.install_dir, e.storage.exe_dir}) {
      if (!dir[0]) continue;
      if (CombineName(buf, dir, name)) try_name(buf);
    }
    try_name(name);
  }
  return found;
}

int32_t PlayVideo(Engine& e, const std::string& path, const VideoPlace& place, int32_t mpeg, int32_t repeat) {
  StopVideo(e);
  VideoState& v = e.media.video;
  v.request = VideoRequest{place.window, place.x, place.y, place.width, place.height, mpeg, place.mode, path};
  v.repeat = repeat < 0 ? 1 : repeat;
  int32_t rc = OpenVideo(e);
  if (rc != kMciErrorNone) {
    CloseVideo(e);
    return rc;
  }
  v.playing = 1;
  return kMciErrorNone;
}

int32_t CheckVideo(Engine& e, const std::string& path, int32_t window) {
  VideoFile file;
  std::string why;
  if (!file.Open(path, &why)) {
    LogWrite(e.log, LogLevel::kWarn, "video: %s: %s", path.c_str(), why.c_str());
    return kMciErrorBadVideo;
  }
  Placement p;
  return Place(e, VideoPlace{window, 0, 0, 0, 0, 0}, file.Info().width, file.Info().height, &p);
}

void StopVideo(Engine& e) {
  CloseVideo(e);
  e.media.video.playing = 0;
  HideVideoPicture(e);
}

void StopVideoOfWindow(Engine& e, int n) {
  const VideoState& v = e.media.video;
  if (v.queue && (v.request.window == n || v.layer == n)) StopVideo(e);
}

bool VideoTick(Engine& e) {
  VideoState& v = e.media.video;
  if (!v.queue) return true;
  VideoQueue& q = *v.queue;
  if (v.has_sound && !v.sound_over) {
    v.clock_us = static_cast<int64_t>(q.SamplesTaken() * 1000000 / kMixRate);
    v.sound_over = q.SoundDrained();
  } else if (v.lockstep) {
    v.clock_us += kTickUs;
  } else {
    uint32_t now = e.host.events ? e.host.events->TimeMs() : v.last_ms;
    v.clock_us += int64_t{static_cast<uint32_t>(now - v.last_ms)} * 1000;
  }
  v.last_ms = e.host.events ? e.host.events->TimeMs() : 0;
  // The latest picture that is due; earlier ones it overtook are skipped.
  VideoPicture picture;
  bool got = false;
  uint64_t skipped = 0;
  int64_t pts = 0;
  while (q.FrontPts(&pts) && pts <= v.clock_us) {
    skipped += got ? 1 : 0;
    got = q.PopPicture(&picture) || got;
    v.last_pts_us = pts;
  }
  if (skipped) q.CountSkipped(skipped);
  if (got) {
    ++v.shown;
    ShowVideoPicture(e, v.full_screen ? kMainWindow : v.layer, v.full_screen, v.x, v.y, picture.width, picture.height,
                     std::move(picture.bgr));
  }
  bool shown_out = v.last_pts_us < 0 || v.clock_us >= v.last_pts_us + v.frame_us;
  if (q.Drained() && shown_out && (!v.has_sound || v.sound_over)) VideoEnded(e);
  return true;
}

Flow RunModeVideoWait(Engine& e) {
  if (Flow f = e.hooks.tick_for_wait ? e.hooks.tick_for_wait(e) : Flow::kNext; f != Flow::kNext) return f;
  if (!e.media.video.playing && !PopMode(e)) return Flow::kStop;
  return Flow::kNext;
}
