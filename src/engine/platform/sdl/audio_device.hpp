#pragma once
// The sound output: an SDL audio device that pulls interleaved float
// samples from a function, normally the engine's mixer.
//
// Thread rules: the pull function runs on SDL's audio thread, a few hundred
// times a second. It must not block, must not take a lock that the frame
// loop may hold, and must not touch scene objects; it reads only what the
// mixer made ready for it (a lock-free ring the frame fills ahead). It is
// set once, when the device opens, and stays until the device closes.
//
// No device (no sound server, no card, SDL built without audio) is not an
// error: Open logs one line, returns false and the game runs silent.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Log;
}

namespace engine::sdl {

struct AudioFormat {
  int rate = 48000;          // frames per second
  int channels = 2;          // interleaved
  int bufferFrames = 1024;   // frames per pull
};

class AudioDevice {
 public:
  // Fills `frames` frames of `channels` interleaved floats at `out`.
  using Pull = std::function<void(float* out, int frames)>;

  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Runs on the calling thread once the device is open and before it first
  // pulls, with the format obtained (a mixer sets its output rate here).
  using Ready = std::function<void(const AudioFormat& obtained)>;

  // Opens the default output device and starts pulling. False (one log
  // line) when there is no device. The channel count is always the one
  // asked for (SDL converts); the rate and buffer size may be the device's
  // own: see Format().
  bool Open(Log& log, Pull pull, AudioFormat wanted = {}, Ready ready = {});
  void Close();
  bool IsOpen() const { return device_ != 0; }
  const AudioFormat& Format() const { return format_; }
  const std::string& DriverName() const { return driver_; }
  // Pulls made so far (read from any thread).
  std::uint64_t Pulls() const { return pulls_.load(std::memory_order_relaxed); }

 private:
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  bool subsystem_ = false;
  Pull pull_;
  AudioFormat format_;
  std::string driver_;
  std::atomic<std::uint64_t> pulls_{0};
  std::atomic<bool> failed_{false};
  std::atomic<int> channels_{2};  // what the audio thread reads of the format
};

}  // namespace engine::sdl
