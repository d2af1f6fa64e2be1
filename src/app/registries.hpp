#pragma once
// The asset registries: authored lists of entries looked up by short string
// ids ("Ch_000", "Gm_000-Ch_003", "Mu_012", ...). A registry is read-only data
// shared by every scene; lookups walk the list in order, the first entry with
// the exact id answers, and a missing id gives the operation's missing value
// (nullptr, "" or 0), never an error.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/picture.hpp"
#include "engine/core/prefab.hpp"

namespace sobremesa::app {

// Id scheme.
inline constexpr std::string_view CHECKERS_GAME_ID = "Gm_000";
inline constexpr std::string_view MENU_MUSIC_ID = "Mu_000";
inline constexpr std::string_view MATCH_MUSIC_IDS[] = {"Mu_001", "Mu_002"};
inline constexpr std::string_view PIECE_ON_FLOOR_SOUND_ID = "Mu_008";
inline constexpr std::string_view PIECE_ON_PIECE_SOUND_ID = "Mu_009";
inline constexpr std::string_view TIE_JINGLE_ID = "Mu_012";
inline constexpr std::string_view CHARACTER_IDS[] = {"Ch_000", "Ch_001", "Ch_002", "Ch_003", "Ch_004", "Ch_005"};

// The key of a seated rig in IKLoader: game id, "-", character id.
std::string IKKey(std::string_view gameId, std::string_view characterId);

// The first entry of `nodes` whose `id` is exactly `id`, or nullptr.
template <class Entry>
const Entry* FindById(const std::vector<Entry>& nodes, std::string_view id) {
  for (const Entry& entry : nodes) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

// An entry mapping an id to an object template.
struct TemplateEntry {
  std::string id;
  engine::Prefab data;

  const std::string& GetId() const { return id; }
  const engine::Prefab& GetData() const { return data; }
};

// A registry of templates by id (CharacterLoader, ModelsLoader).
class TemplateRegistry {
 public:
  TemplateRegistry() = default;
  explicit TemplateRegistry(std::vector<TemplateEntry> entries) : nodes(std::move(entries)) {}
  // The template of the first entry with `id`, or nullptr.
  const engine::Prefab* Get(std::string_view id) const;
  std::size_t Count() const { return nodes.size(); }

 private:
  std::vector<TemplateEntry> nodes;
};

// Room-avatar (and 3D selection) models by character id.
class CharacterLoader : public TemplateRegistry {
  using TemplateRegistry::TemplateRegistry;
};

// Seated models by character id: one asset for the Connect Four table
// (also the list of valid character ids), one for the checkers emotions.
class ModelsLoader : public TemplateRegistry {
  using TemplateRegistry::TemplateRegistry;
};

struct CharacterDataEntry {
  std::string id;
  engine::PicturePtr data;  // portrait for the selection screen
  engine::PicturePtr win;
  engine::PicturePtr lose;
  engine::PicturePtr tie;
  std::string nombre;       // display name
  float speed = 0.0f;       // playback speed of the avatar's animations
  std::string music_win;    // music ids played when this character's side wins / loses
  std::string music_lose;

  const std::string& GetId() const { return id; }
  const engine::PicturePtr& GetData() const { return data; }
  const engine::PicturePtr& GetWinner() const { return win; }
  const engine::PicturePtr& GetLose() const { return lose; }
  const engine::PicturePtr& GetTie() const { return tie; }
  const std::string& GetNombre() const { return nombre; }
  float GetSpeed() const { return speed; }
  const std::string& GetMusicWin() const { return music_win; }
  const std::string& GetMusicLose() const { return music_lose; }
};

class CharacterDataLoader {
 public:
  CharacterDataLoader() = default;
  explicit CharacterDataLoader(std::vector<CharacterDataEntry> entries) : nodes(std::move(entries)) {}

  // The portrait, or nullptr.
  engine::PicturePtr Get(std::string_view id) const;
  // The display name, or "".
  std::string GetNombre(std::string_view id) const;
  // The end-of-match picture: type 0 the win picture, 1 the lose picture,
  // any other value the tie picture; nullptr for an unknown id.
  engine::PicturePtr GetEndImage(std::string_view id, int type) const;
  // The animation speed, or 0.
  float GetSpeed(std::string_view id) const;
  // The music ids, or "".
  std::string GetMusicWin(std::string_view id) const;
  std::string GetMusicLose(std::string_view id) const;

 private:
  const CharacterDataEntry* Find(std::string_view id) const;
  std::vector<CharacterDataEntry> nodes;
};

// Seated rigs by game and character.
struct IKEntry {
  std::string id;                    // game id
  std::vector<TemplateEntry> data;   // by character id

  const std::string& GetId() const { return id; }
  // The template of the first sub-entry with character id `id`, or nullptr.
  const engine::Prefab* GetData(std::string_view characterId) const;
};

class IKLoader {
 public:
  IKLoader() = default;
  explicit IKLoader(std::vector<IKEntry> entries) : nodes(std::move(entries)) {}
  // `key` is "<game id>-<character id>"; a key that does not split into
  // exactly two parts at "-", an unknown game id (only the first entry with
  // it is searched) or an unknown character gives nullptr.
  const engine::Prefab* Get(std::string_view key) const;

 private:
  std::vector<IKEntry> nodes;
};

struct LenguageEntry {
  std::string lenguageName;  // as the translation table names it
  engine::PicturePtr img;    // the flag

  const std::string& GetName() const { return lenguageName; }
  const engine::PicturePtr& GetFlag() const { return img; }
};

class LenguageLoader {
 public:
  LenguageLoader() = default;
  explicit LenguageLoader(std::vector<LenguageEntry> entries) : nodes(std::move(entries)) {}

  // Entry `pos`, or nullptr outside 0 ... count - 1.
  const LenguageEntry* Get(int pos) const;
  // The index of the first entry named `leng`, or -1.
  int GetPos(std::string_view leng) const;
  // The next (previous) entry, wrapping around, moving `pos` to it; nullptr
  // with `pos` unchanged when the list is empty or `pos` is outside it.
  const LenguageEntry* GetNext(int& pos) const;
  const LenguageEntry* GetPrev(int& pos) const;
  int Count() const { return static_cast<int>(nodes.size()); }

 private:
  std::vector<LenguageEntry> nodes;
};

// Music and sounds by id ("Mu_000", ...).
struct MusicEntry {
  std::string id;
  engine::ClipPtr data;

  const std::string& GetId() const { return id; }
  const engine::ClipPtr& GetData() const { return data; }
};

class MusicLoader {
 public:
  MusicLoader() = default;
  explicit MusicLoader(std::vector<MusicEntry> entries) : nodes(std::move(entries)) {}
  // The clip of the first entry with `id`, or nullptr.
  engine::ClipPtr Get(std::string_view id) const;

 private:
  std::vector<MusicEntry> nodes;
};

}  // namespace sobremesa::app
