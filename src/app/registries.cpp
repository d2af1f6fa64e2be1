/*
 * Answers id lookups by a linear search through FindById and turns a missing entry into a plain
 * missing value, so callers need no separate existence check. Templates and language entries are
 * returned as pointers into the registry's own vector, which stay valid only while that registry
 * lives; pictures, clips and strings are returned by value.
 */
#include "app/registries.hpp"

namespace sobremesa::app {

// Builds the key that IKLoader::Get takes apart: "Gm_000" and "Ch_003" give "Gm_000-Ch_003".
// Neither id may contain "-", or the lookup rejects the key.
std::string IKKey(std::string_view gameId, std::string_view characterId) {
  std::string key(gameId);
  key += '-';
  key += characterId;
  return key;
}

const engine::Prefab* TemplateRegistry::Get(std::string_view id) const {
  const TemplateEntry* entry = FindById(nodes, id);
  return entry ? &entry->data : nullptr;
}

const CharacterDataEntry* CharacterDataLoader::Find(std::string_view id) const { return FindById(nodes, id); }

engine::PicturePtr CharacterDataLoader::Get(std::string_view id) const {
  const CharacterDataEntry* entry = Find(id);
  return entry ? entry->data : nullptr;
}

std::string CharacterDataLoader::GetNombre(std::string_view id) const {
  const CharacterDataEntry* entry = Find(id);
  return entry ? entry->nombre : std::string();
}

engine::PicturePtr CharacterDataLoader::GetEndImage(std::string_view id, int type) const {
  const CharacterDataEntry* entry = Find(id);
  if (!entry) return nullptr;
  if (type == 0) return entry->win;
  if (type == 1) return entry->lose;
  return entry->tie;
}

float CharacterDataLoader::GetSpeed(std::string_view id) const {
  const CharacterDataEntry* entry = Find(id);
  return entry ? entry->speed : 0.0f;
}

std::string CharacterDataLoader::GetMusicWin(std::string_view id) const {
  const CharacterDataEntry* entry = Find(id);
  return entry ? entry->music_win : std::string();
}

std::string CharacterDataLoader::GetMusicLose(std::string_view id) const {
  const CharacterDataEntry* entry = Find(id);
  return entry ? entry->music_lose : std::string();
}

const engine::Prefab* IKEntry::GetData(std::string_view characterId) const {
  const TemplateEntry* rig = FindById(data, characterId);
  return rig ? &rig->data : nullptr;
}

const engine::Prefab* IKLoader::Get(std::string_view key) const {
  const std::size_t dash = key.find('-');
  // The second search starts after the first dash, so both "Gm_000" and "Gm_000-Ch_003-x" are
  // refused. In "Gm_000-Ch_003" the dash is at 6, the game is characters 0 to 5 and the character
  // starts at 7.
  if (dash == std::string_view::npos || key.find('-', dash + 1) != std::string_view::npos) return nullptr;
  const std::string_view game = key.substr(0, dash);
  const std::string_view character = key.substr(dash + 1);
  const IKEntry* entry = FindById(nodes, game);  // later entries of the game are not searched
  return entry ? entry->GetData(character) : nullptr;
}

const LenguageEntry* LenguageLoader::Get(int pos) const {
  // The test must precede the cast, which would turn a negative position into a huge index.
  if (pos < 0 || pos >= Count()) return nullptr;
  return &nodes[static_cast<std::size_t>(pos)];
}

int LenguageLoader::GetPos(std::string_view leng) const {
  for (int i = 0; i < Count(); ++i) {
    if (nodes[static_cast<std::size_t>(i)].lenguageName == leng) return i;
  }
  return -1;
}

const LenguageEntry* LenguageLoader::GetNext(int& pos) const {
  // An empty list fails this test for every `pos`, so the modulo below never divides by zero. The
  // -1 of a failed GetPos is refused as well.
  if (pos < 0 || pos >= Count()) return nullptr;
  pos = (pos + 1) % Count();
  return Get(pos);
}

const LenguageEntry* LenguageLoader::GetPrev(int& pos) const {
  if (pos < 0 || pos >= Count()) return nullptr;
  // Count is added before subtracting because % keeps the sign of a negative operand. With 3
  // entries, position 0 gives (0 + 3 - 1) % 3 = 2.
  pos = (pos + Count() - 1) % Count();
  return Get(pos);
}

engine::ClipPtr MusicLoader::Get(std::string_view id) const {
  const MusicEntry* entry = FindById(nodes, id);
  return entry ? entry->data : nullptr;
}

}  // namespace sobremesa::app
