/*
 * Stores keyframes in lists sorted by time and reads them back by interpolation. The Add functions
 * place keys and markers by binary search, and the samplers rely on that order to find the two
 * keys around a time. Sampling expects clip time that is already local, so callers holding a
 * running time pass it through LocalTime first. RootBetween instead takes running times and splits
 * them into cycles itself, so that movement across a loop's end adds up instead of jumping back.
 */
#include "engine/anim/animation_clip.hpp"

#include <algorithm>
#include <cmath>

namespace engine::anim {

namespace {

// Index of the last key at or before `time` in a sorted key list (0 when
// `time` is before the first), and the blend factor towards the next.
template <class Key>
std::pair<std::size_t, float> Bracket(const std::vector<Key>& keys, float time) {
  // With keys at 0, 0.6 and 1.2 and time 0.9, the search stops at index 2, so i is 1 and the
  // factor is (0.9 - 0.6) / 0.6 = 0.5.
  const auto after = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
  if (after == keys.begin()) return {0, 0.0f};
  const std::size_t i = static_cast<std::size_t>(after - keys.begin()) - 1;
  // At or past the last key the factor is 0, which tells callers not to read keys[i + 1].
  if (i + 1 >= keys.size()) return {i, 0.0f};
  const float span = keys[i + 1].time - keys[i].time;
  return {i, span > 0.0f ? (time - keys[i].time) / span : 0.0f};
}

// Finds the first key not earlier than the new one. An exact match in time is overwritten, so the
// list stays sorted with no two keys at one time.
template <class Key, class Value>
void InsertKey(std::vector<Key>& keys, Key key, Value Key::*field, Value value) {
  auto at = std::lower_bound(keys.begin(), keys.end(), key.time, [](const Key& k, float t) { return k.time < t; });
  if (at != keys.end() && at->time == key.time) {
    (*at).*field = value;
  } else {
    keys.insert(at, key);
  }
}

Quat YawTurn(float degrees) { return glm::angleAxis(glm::radians(degrees), UP); }

// A movement written in the clip's start frame, seen from the root's frame at `at`.
Vec3 IntoFrameOf(const RootMotionStep& at, Vec3 movement) { return YawTurn(-at.yawDegrees) * movement; }

}  // namespace

// A length that is zero, negative or not finite becomes 1, because LocalTime and RootBetween
// divide by it.
AnimationClip::AnimationClip(std::string name, float length, bool loops)
    : name_(std::move(name)), length_(length > 0.0f && std::isfinite(length) ? length : 1.0f), loops_(loops) {}

// Creates the track on first use. The reference points into tracks_, so adding another bone's
// track can invalidate it.
BoneTrack& AnimationClip::TrackFor(std::string_view bone) {
  for (auto& t : tracks_) {
    if (t.bone == bone) return t;
  }
  tracks_.push_back({std::string(bone), {}, {}});
  return tracks_.back();
}

const BoneTrack* AnimationClip::Track(std::string_view bone) const {
  for (const auto& t : tracks_) {
    if (t.bone == bone) return &t;
  }
  return nullptr;
}

void AnimationClip::AddRotationKey(std::string_view bone, float time, Quat rotation) {
  time = std::clamp(time, 0.0f, length_);
  InsertKey(TrackFor(bone).rotations, RotationKey{time, glm::normalize(rotation)}, &RotationKey::rotation,
            glm::normalize(rotation));
}

void AnimationClip::AddPositionKey(std::string_view bone, float time, Vec3 position) {
  time = std::clamp(time, 0.0f, length_);
  InsertKey(TrackFor(bone).positions, PositionKey{time, position}, &PositionKey::position, position);
}

void AnimationClip::AddRootKey(float time, Vec3 position, float yawDegrees) {
  time = std::clamp(time, 0.0f, length_);
  auto at = std::lower_bound(root_.begin(), root_.end(), time, [](const RootKey& k, float t) { return k.time < t; });
  if (at != root_.end() && at->time == time) {
    *at = {time, position, yawDegrees};
  } else {
    root_.insert(at, {time, position, yawDegrees});
  }
}

void AnimationClip::AddMarker(float time, std::string name) {
  time = std::isfinite(time) ? std::clamp(time, 0.0f, length_) : 0.0f;
  // Searching past equal times puts a new marker after those already at that time, so they are
  // announced in the order they were added.
  auto at =
      std::upper_bound(markers_.begin(), markers_.end(), time, [](float t, const ClipMarker& m) { return t < m.time; });
  markers_.insert(at, {time, std::move(name)});
}

float AnimationClip::LocalTime(float time) const {
  if (!std::isfinite(time)) return 0.0f;
  if (!loops_) return std::clamp(time, 0.0f, length_);
  float t = std::fmod(time, length_);
  // fmod keeps the sign of its input: -0.3 in a 1.2 s clip stays -0.3 and becomes 0.9 here.
  if (t < 0.0f) t += length_;
  return t;
}

Quat AnimationClip::SampleRotation(const BoneTrack& track, float time, Quat fallback) {
  const auto& keys = track.rotations;
  if (keys.empty()) return fallback;
  const auto [i, f] = Bracket(keys, time);
  if (f <= 0.0f) return keys[i].rotation;
  return Slerp(keys[i].rotation, keys[i + 1].rotation, f);
}

Vec3 AnimationClip::SamplePosition(const BoneTrack& track, float time, Vec3 fallback) {
  const auto& keys = track.positions;
  if (keys.empty()) return fallback;
  const auto [i, f] = Bracket(keys, time);
  if (f <= 0.0f) return keys[i].position;
  return Lerp(keys[i].position, keys[i + 1].position, f);
}

RootMotionStep AnimationClip::RootAt(float time) const {
  if (root_.empty()) return {};
  // The root starts at rest: a clip whose first key is later than 0 moves
  // from the origin towards it.
  if (time <= root_.front().time) {
    const float first = root_.front().time;
    // With a single key of 1.4 units at 1.2 s, time 0.3 gives a factor of 0.25 and 0.35 units. A
    // first key at 0 is returned as it is, without dividing by zero.
    const float f = first > 0.0f ? std::clamp(time / first, 0.0f, 1.0f) : 1.0f;
    return {root_.front().position * f, root_.front().yawDegrees * f};
  }
  const auto [i, f] = Bracket(root_, time);
  if (f <= 0.0f) return {root_[i].position, root_[i].yawDegrees};
  return {Lerp(root_[i].position, root_[i + 1].position, f), Lerp(root_[i].yawDegrees, root_[i + 1].yawDegrees, f)};
}

RootMotionStep AnimationClip::RootBetween(float from, float to) const {
  if (root_.empty() || !(to > from)) return {};
  if (!loops_) {
    // Both ends are clamped, so a clip that has played out yields no further movement.
    const RootMotionStep a = RootAt(std::clamp(from, 0.0f, length_));
    const RootMotionStep b = RootAt(std::clamp(to, 0.0f, length_));
    return {IntoFrameOf(a, b.position - a.position), b.yawDegrees - a.yawDegrees};
  }
  const float cycleFrom = std::floor(from / length_);
  const float cycleTo = std::floor(to / length_);
  const float wraps = cycleTo - cycleFrom;
  // Asks for length_ directly, since LocalTime would wrap it to 0 and lose the cycle's total.
  const RootMotionStep whole = RootAt(length_);
  const RootMotionStep a = RootAt(LocalTime(from));
  const RootMotionStep b = RootAt(LocalTime(to));
  if (wraps == 0.0f) return {IntoFrameOf(a, b.position - a.position), b.yawDegrees - a.yawDegrees};
  // Across the end of a cycle: the rest of this cycle, whole cycles, then the
  // start of the next (each cycle starts turned by the turn of the ones before).
  const Vec3 rest = IntoFrameOf(a, whole.position - a.position);
  Vec3 moved = rest;
  float yaw = whole.yawDegrees - a.yawDegrees;
  // Runs for the full cycles between the two partial ones, so not at all for a single wrap. For a
  // clip turning 90 degrees per cycle at an even rate, going from 0.5 to 2.5 cycles has yaw 45
  // after the rest, 135 after one full cycle and 180 at the end.
  for (int c = 1; c < static_cast<int>(wraps); ++c) {
    moved += YawTurn(yaw) * whole.position;
    yaw += whole.yawDegrees;
  }
  moved += YawTurn(yaw) * b.position;
  return {moved, yaw + b.yawDegrees};
}

}  // namespace engine::anim
