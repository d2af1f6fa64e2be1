/*
 * Keeps playback events in the order they were added and discards the oldest once LIMIT is
 * reached. Both searches treat an empty clip name as matching any clip.
 */
#include "engine/audio/playback_log.hpp"

namespace engine {

std::string_view PlaybackKindName(PlaybackKind kind) {
  switch (kind) {
    case PlaybackKind::Started:
      return "started";
    case PlaybackKind::Stopped:
      return "stopped";
    case PlaybackKind::Ended:
      return "ended";
    case PlaybackKind::Paused:
      return "paused";
    case PlaybackKind::Resumed:
      return "resumed";
  }
  return "?";
}

// Returns copies, oldest first, which stay valid whatever happens to the log.
std::vector<PlaybackEntry> PlaybackLog::Find(PlaybackKind kind, std::string_view clip) const {
  std::vector<PlaybackEntry> out;
  for (const auto& e : entries_) {
    if (e.kind == kind && (clip.empty() || e.clip == clip)) out.push_back(e);
  }
  return out;
}

const PlaybackEntry* PlaybackLog::Last(PlaybackKind kind, std::string_view clip) const {
  // Searches from the newest. The pointer refers into the log and dangles once Clear or Add
  // removes that entry.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->kind == kind && (clip.empty() || it->clip == clip)) return &*it;
  }
  return nullptr;
}

void PlaybackLog::Clear() {
  entries_.clear();
  dropped_ = 0;
}

void PlaybackLog::Add(PlaybackEntry entry) {
  if (entries_.size() >= LIMIT) {
    entries_.pop_front();
    ++dropped_;
  }
  entries_.push_back(std::move(entry));
}

}  // namespace engine
