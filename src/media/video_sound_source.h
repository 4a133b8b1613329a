// A video's sound as a mixer source: the samples its decoder queued. What
// the source has taken is the video's clock.
#pragma once

#include <memory>

#include "media/audio_source.h"
#include "platform/video_queue.h"

std::unique_ptr<AudioSource> MakeVideoSoundSource(std::shared_ptr<VideoQueue> queue);
