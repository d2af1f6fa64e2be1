#pragma once
// Animation clips authored in code: per bone, keyframes of local rotation
// (interpolated by slerp) and optionally of local position (linear), plus a
// root-motion track of the character's own movement (position and a turn
// about the vertical axis, both in the character's frame at the clip's start).
//
//   AnimationClip wave("Wave", 1.2f, /*loops=*/true);
//   wave.AddRotationKey("RightUpperArm", 0.0f, EulerToRotation({0, 0, 150}));
//   wave.AddRotationKey("RightUpperArm", 0.6f, EulerToRotation({0, 0, 120}));
//   wave.AddRootKey(1.2f, {0, 0, 1.4f});  // walks 1.4 units forward per cycle

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine::anim {

struct RotationKey {
  float time;
  Quat rotation;
};
struct PositionKey {
  float time;
  Vec3 position;
};
struct RootKey {
  float time;
  Vec3 position;
  float yawDegrees;
};

// The keyframes of one bone.
struct BoneTrack {
  std::string bone;
  std::vector<RotationKey> rotations;  // sorted by time
  std::vector<PositionKey> positions;  // sorted by time; empty: position not animated
};

// A named point in time of a clip; the animator announces it when playback
// passes it (e.g. "the arm is up").
struct ClipMarker {
  float time;
  std::string name;
};

// How far the root moved between two times of a clip, in the character's frame.
struct RootMotionStep {
  Vec3 position{0.0f};
  float yawDegrees = 0.0f;
};

class AnimationClip {
 public:
  // A length of 0 or less is taken as a still pose of length 1 s (logged by
  // nobody: a clip has no log; the animator reports states without clips).
  AnimationClip(std::string name, float length, bool loops);

  const std::string& Name() const { return name_; }
  float Length() const { return length_; }
  bool Loops() const { return loops_; }

  // Keys may be added in any order; a key at the time of an existing key of
  // the same bone replaces it. Times are clamped to [0, length].
  void AddRotationKey(std::string_view bone, float time, Quat rotation);
  void AddEulerKey(std::string_view bone, float time, Vec3 degrees) {
    AddRotationKey(bone, time, EulerToRotation(degrees));
  }
  void AddPositionKey(std::string_view bone, float time, Vec3 position);
  void AddRootKey(float time, Vec3 position, float yawDegrees = 0.0f);

  const std::vector<BoneTrack>& Tracks() const { return tracks_; }
  const BoneTrack* Track(std::string_view bone) const;
  bool HasRootMotion() const { return !root_.empty(); }

  // Markers; a time is clamped to [0, length].
  void AddMarker(float time, std::string name);
  const std::vector<ClipMarker>& Markers() const { return markers_; }
  // Calls `reached` for every marker passed from `from` (included) to `to`
  // (excluded), unwrapped times, in order; a looping clip passes its markers
  // once per cycle.
  template <class Fn>
  void ForEachMarkerBetween(float from, float to, Fn reached) const {
    if (markers_.empty() || !(to > from)) return;
    if (!loops_) {
      for (const auto& m : markers_) {
        if (m.time >= from && m.time < to) reached(m);
      }
      return;
    }
    const long first = static_cast<long>(std::floor(from / length_));
    const long last = static_cast<long>(std::floor(to / length_));
    for (long cycle = first; cycle <= last; ++cycle) {
      for (const auto& m : markers_) {
        const float at = static_cast<float>(cycle) * length_ + m.time;
        if (at >= from && at < to) reached(m);
      }
    }
  }

  // The clip time that `time` plays: wrapped into [0, length) for a looping
  // clip, clamped to [0, length] otherwise.
  float LocalTime(float time) const;
  // Samples of a track at a clip time (already local, see LocalTime). A track
  // with no keys of that kind gives `fallback`.
  static Quat SampleRotation(const BoneTrack& track, float time, Quat fallback);
  static Vec3 SamplePosition(const BoneTrack& track, float time, Vec3 fallback);
  // Root pose at a clip time (in [0, length]); (0, 0) without root keys.
  RootMotionStep RootAt(float time) const;
  // Root movement from `from` to `to` (to >= from, unwrapped times: a
  // looping clip adds one whole cycle's movement for every wrap), in the
  // root's own frame at `from` (a clip that turns carries its later
  // movement round with it).
  RootMotionStep RootBetween(float from, float to) const;

 private:
  BoneTrack& TrackFor(std::string_view bone);

  std::string name_;
  float length_;
  bool loops_;
  std::vector<BoneTrack> tracks_;
  std::vector<RootKey> root_;        // sorted by time
  std::vector<ClipMarker> markers_;  // sorted by time
};

}  // namespace engine::anim
