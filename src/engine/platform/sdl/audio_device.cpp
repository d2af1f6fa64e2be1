#include "engine/platform/sdl/audio_device.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/core/log.hpp"

namespace engine::sdl {

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(Log& log, Pull pull, AudioFormat wanted, Ready ready) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log.Info("no audio device (", SDL_GetError(), "): the game runs without sound");
    return false;
  }
  subsystem_ = true;
  pull_ = std::move(pull);
  pulls_ = 0;
  failed_ = false;

  SDL_AudioSpec want{};
  want.freq = std::clamp(wanted.rate, 8000, 192000);
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(std::clamp(wanted.channels, 1, 8));
  want.samples = static_cast<Uint16>(std::clamp(wanted.bufferFrames, 64, 8192));
  want.callback = &AudioDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec got{};
  // Sample format and channels stay as asked (SDL converts if the hardware
  // wants others); the rate and the buffer may change to what the device prefers.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    log.Info("no audio device (", SDL_GetError(), "): the game runs without sound");
    pull_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  format_.rate = got.freq;
  format_.channels = got.channels;
  format_.bufferFrames = got.samples;
  channels_.store(std::max<int>(got.channels, 1));
  const char* driver = SDL_GetCurrentAudioDriver();
  driver_ = driver ? driver : "?";
  log.Info("audio device: ", driver_, ", ", format_.rate, " Hz, ", format_.channels, " channels, ",
           format_.bufferFrames, " frames a buffer");
  // The device was opened paused: nothing pulls before `ready` has run.
  if (ready) ready(format_);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    device_ = 0;
  }
  pull_ = nullptr;
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}

void AudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto* device = static_cast<AudioDevice*>(self);
  std::memset(stream, 0, static_cast<std::size_t>(bytes));
  device->pulls_.fetch_add(1, std::memory_order_relaxed);
  if (!device->pull_ || device->failed_.load(std::memory_order_relaxed)) return;
  const int channels = device->channels_.load();
  const int frames = bytes / static_cast<int>(sizeof(float)) / channels;
  try {
    device->pull_(reinterpret_cast<float*>(stream), frames);
  } catch (...) {
    // Nothing may escape into SDL's thread; a failing source stays silent from now on.
    device->failed_.store(true, std::memory_order_relaxed);
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
  }
}

}  // namespace engine::sdl
