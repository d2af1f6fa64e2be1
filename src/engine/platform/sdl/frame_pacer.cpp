#include "engine/platform/sdl/frame_pacer.hpp"

namespace engine::sdl {

void FramePacer::SetTarget(int framesPerSecond) {
  if (framesPerSecond != target_) started_ = false;
  target_ = framesPerSecond;
}

void FramePacer::SetDisplayPaced(bool paced) {
  if (paced != displayPaced_) started_ = false;
  displayPaced_ = paced;
}

double FramePacer::WaitAfterFrame(double now) {
  if (target_ <= 0 || displayPaced_) {
    started_ = false;
    return 0.0;
  }
  const double period = 1.0 / static_cast<double>(target_);
  if (!started_) {
    // The first paced frame ends now; the next one begins a period later.
    started_ = true;
    deadline_ = now + period;
    return period;
  }
  deadline_ += period;
  if (deadline_ < now - period) deadline_ = now;  // far behind: do not race to catch up
  return deadline_ > now ? deadline_ - now : 0.0;
}

}  // namespace engine::sdl
