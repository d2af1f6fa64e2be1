#pragma once
// Frame clock of the frame loop.

#include <cstdint>

namespace engine {

class Clock {
 public:
  static constexpr float STEP_TIME = 0.02f;  // fixed physics step, seconds

  // Duration of the current frame, seconds.
  float FrameTime() const { return frameTime_; }
  // Seconds since start, including the current frame.
  double Time() const { return time_; }
  // Duration of one physics step, seconds.
  float StepTime() const { return STEP_TIME; }
  // Number of the current frame; the first frame is 1.
  std::uint64_t FrameCount() const { return frameCount_; }
  // Number of physics steps taken since start.
  std::uint64_t StepCount() const { return stepCount_; }

  // Wanted frames per second when the display does not pace the loop
  // (vsync off); <= 0 means as fast as possible.
  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Called by the frame loop.
  void BeginFrame(float frameTime) {
    frameTime_ = frameTime;
    time_ += static_cast<double>(frameTime);
    ++frameCount_;
  }
  void CountStep() { ++stepCount_; }

 private:
  float frameTime_ = 0.0f;
  double time_ = 0.0;
  std::uint64_t frameCount_ = 0;
  std::uint64_t stepCount_ = 0;
  int targetFrameRate_ = -1;
};

}  // namespace engine
