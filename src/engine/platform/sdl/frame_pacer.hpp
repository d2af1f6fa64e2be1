#pragma once
// Keeps a loop at a target frame rate when the display does not pace it
// (vsync off): after each frame it says how long to sleep so that frames
// begin one period apart. Deadlines advance by whole periods, so short
// oversleeps do not add up; a loop that falls behind by more than a period
// starts afresh from now instead of racing to catch up.

namespace engine::sdl {

class FramePacer {
 public:
  // Frames per second; <= 0 means unpaced.
  void SetTarget(int framesPerSecond);
  int Target() const { return target_; }
  // When the display paces the loop (vsync), the pacer never sleeps.
  void SetDisplayPaced(bool paced);
  bool DisplayPaced() const { return displayPaced_; }

  // Called at the end of a frame with the time now (seconds, any steady
  // origin); returns the seconds to wait before the next frame begins.
  double WaitAfterFrame(double now);

 private:
  int target_ = -1;
  bool displayPaced_ = false;
  bool started_ = false;
  double deadline_ = 0.0;
};

}  // namespace engine::sdl
