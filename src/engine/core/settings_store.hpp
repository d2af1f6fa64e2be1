#pragma once
// Persistent key-value settings: string and float values by key, kept in a
// JSON file in the user's configuration folder.
//
// - Every change is written at once by atomic replace (a temporary file in the
//   same folder, flushed, then renamed over the old one), so a crash leaves
//   either the old or the new file, never a torn one.
// - A file that cannot be parsed is kept aside as "<name>.corrupt" (or
//   "<name>.corrupt-<n>") and reported in the log; the store starts from
//   defaults. A file that exists but cannot be read, and cannot be moved aside,
//   puts the store in read-only mode so that it is never overwritten.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <map>

namespace engine {

class Log;

class SettingsStore {
 public:
  // Opens (or starts) the store in `folder`/`fileName`.
  SettingsStore(std::filesystem::path folder, Log& log, std::string fileName = "settings.json");

  // The user's configuration folder for this application:
  // $SOBREMESA_CONFIG_HOME, else $XDG_CONFIG_HOME/sobremesa, else ~/.config/sobremesa.
  static std::filesystem::path DefaultFolder();

  bool Has(std::string_view key) const;
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  // The raw kind of a stored value, for callers that want to tell a missing key
  // from one of the wrong type.
  bool HoldsString(std::string_view key) const;
  bool HoldsFloat(std::string_view key) const;

  void SetString(std::string_view key, std::string_view value);
  void SetFloat(std::string_view key, float value);
  void Remove(std::string_view key);

  // Writes the file now. Returns false (with an error in the log) on failure;
  // the values stay in memory and the old file stays as it was.
  bool Save();

  const std::filesystem::path& FilePath() const { return path_; }
  bool ReadOnly() const { return readOnly_; }
  // Where a corrupt file was kept aside during loading, if it was.
  const std::optional<std::filesystem::path>& Backup() const { return backup_; }

 private:
  using Value = std::variant<std::string, float>;
  void Load();
  void MoveAside(std::string_view reason);
  void Changed();

  std::filesystem::path path_;
  Log& log_;
  std::map<std::string, Value, std::less<>> values_;
  bool readOnly_ = false;
  std::optional<std::filesystem::path> backup_;
};

}  // namespace engine
