// The sound slots: load_wav, play_wav, stop_wav.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "formats/le_reader.h"
#include "formats/packed_wave.h"
#include "formats/wav.h"
#include "media/media_engine.h"
#include "media/pcm_source.h"
#include "media/resample.h"
#include "platform/host.h"
#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "runtime/mode_stack.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"
#include "storage/load_file.h"

void StopWave(Engine& e) {
  WaveState& w = e.media.wave;
  if (w.playing_slot >= 0 || w.play_id) MediaMixer(e).Stop(MixChannel::kWave);
  w.playing_slot = -1;
  w.play_id = 0;
}

namespace {

Flow Stop(Engine& e) {
  FatalStop(e);
  return Flow::kStop;
}

// Free or replace a slot: a sound playing from it stops first.
void ReleaseSlot(Engine& e, int slot) {
  if (e.media.wave.playing_slot == slot) StopWave(e);
  e.media.wave.slots[slot].reset();
  e.media.wave.converted[slot].reset();
}

// A damaged sound is refused by name: in the log with the reason, and in
// the box the script's author sees.
Flow Refuse(Engine& e, const char* name, const std::string& why) {
  LogWrite(e.log, LogLevel::kWarn, "load_wav: %s: %s", Cp932ToUtf8(name).c_str(), why.c_str());
  ErrorBox2(e, name, ": wav file が読み込めません", kBoxOk | kBoxIconWarning);
  return Stop(e);
}

}  // namespace

Flow CmdLoadWav(Engine& e) {
  StepHeader(e);
  int32_t slot = EvalExpr(e);
  const char* name = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  // A slot outside the table is refused; the game goes on without the sound.
  if (slot < 0 || slot >= kWaveSlotCount) {
    LogWrite(e.log, LogLevel::kWarn, "load_wav: slot %d is outside 0..255", slot);
    return Flow::kNext;
  }
  char* buf = e.media.load_wav_name;
  ExpandString(e, buf, kNameBuffer, name, kExpandFileName);
  ReleaseSlot(e, slot);
  std::vector<uint8_t> file;
  if (!LoadFile(e, buf, file, 1)) {
    ErrorBox(e, "wav file が読み込めません", kBoxOk | kBoxIconWarning);
    return Stop(e);
  }
  std::string why;
  auto image = std::make_shared<std::vector<uint8_t>>();
  if (file.size() >= 4 && std::memcmp(file.data(), "RIFF", 4) == 0) {
    WaveInfo info;
    if (!ParseWave(file, &info, &why)) return Refuse(e, buf, why);
    *image = std::move(file);
  } else if (!DecodePackedWave(file, image.get(), &why)) {
    return Refuse(e, buf, why);
  }
  e.media.wave.slots[slot] = std::move(image);
  return Flow::kNext;
}

// sndPlaySound from the slot's image: one sound at a time; SND_NOSTOP keeps a
// sound that plays; an empty slot only stops. Without SND_ASYNC the script
// waits for the sound's length (a timed wait), while the engine ticks on.
Flow CmdPlayWav(Engine& e) {
  StepHeader(e);
  int32_t slot = EvalExpr(e);
  int32_t flags = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  WaveState& w = e.media.wave;
  Mixer& mixer = MediaMixer(e);
  if ((flags & kSndNoStop) && w.play_id && mixer.Busy(MixChannel::kWave)) return Flow::kNext;
  if (slot < 0 || slot >= kWaveSlotCount || !w.slots[slot]) {
    StopWave(e);
    return Flow::kNext;
  }
  if (!w.converted[slot]) {
    const auto& image = *w.slots[slot];
    WaveInfo info;
    std::string why;
    auto pcm = std::make_shared<std::vector<float>>();
    if (!ParseWave(image, &info, &why) ||
        !ResampleToMix(info.format, std::span(image).subspan(info.data_offset, info.data_size), pcm.get())) {
      StopWave(e);
      return Flow::kNext;
    }
    w.converted[slot] = std::move(pcm);
  }
  const bool loop = (flags & kSndLoop) != 0;
  w.play_id = mixer.Play(MixChannel::kWave, std::make_unique<PcmSource>(w.converted[slot], loop));
  w.playing_slot = slot;
  if ((flags & kSndAsync) || loop) return Flow::kNext;
  const uint64_t ms = w.converted[slot]->size() / 2 * 1000 / kMixRate;
  e.runtime.wait_deadline = e.host.events->TimeMs() + static_cast<uint32_t>(ms);
  return PushMode(e, RunModeId::kTimedWait) ? Flow::kYield : Flow::kStop;
}

Flow CmdStopWav(Engine& e) {
  StepHeader(e);
  StopWave(e);
  return Flow::kNext;
}

// data size × 1000 / byte rate of a slot's canonical image.
int32_t WaveSlotLengthMs(Engine& e, int32_t slot) {
  if (slot < 0 || slot >= kWaveSlotCount || !e.media.wave.slots[slot]) return 0;
  const auto& im = *e.media.wave.slots[slot];
  if (im.size() < kWaveHeaderSize || std::memcmp(im.data(), "RIFF", 4) != 0 ||
      std::memcmp(im.data() + 36, "data", 4) != 0)
    return 0;
  return static_cast<int32_t>(std::min<uint32_t>(WaveLengthMs(Le32(im, 40), Le32(im, 28)), INT32_MAX));
}
