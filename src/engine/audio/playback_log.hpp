#pragma once
// What the players did, for tests and diagnostics: every start, stop, end,
// pause and resume with the clock time, the frame, the clip, the object and
// the volume at that moment. Kept by the mixer; holds the latest LIMIT
// entries (older ones are dropped and counted).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PlaybackKind { Started, Stopped, Ended, Paused, Resumed };

std::string_view PlaybackKindName(PlaybackKind kind);

struct PlaybackEntry {
  PlaybackKind kind = PlaybackKind::Started;
  std::string clip;    // the clip's name
  std::string object;  // the name of the player's scene object
  double time = 0.0;   // clock time
  std::uint64_t frame = 0;
  float volume = 0.0f;        // the player's volume
  float masterVolume = 0.0f;  // the mixer's master volume
  float pitch = 1.0f;
  bool loop = false;
  double position = 0.0;  // seconds into the clip
};

class PlaybackLog {
 public:
  static constexpr std::size_t LIMIT = 4096;

  const std::deque<PlaybackEntry>& Entries() const { return entries_; }
  // The entries of one kind, optionally of one clip only, oldest first.
  std::vector<PlaybackEntry> Find(PlaybackKind kind, std::string_view clip = {}) const;
  // The latest entry of that kind (and clip), or null.
  const PlaybackEntry* Last(PlaybackKind kind, std::string_view clip = {}) const;
  std::size_t Dropped() const { return dropped_; }
  void Clear();

  void Add(PlaybackEntry entry);

 private:
  std::deque<PlaybackEntry> entries_;
  std::size_t dropped_ = 0;
};

}  // namespace engine
