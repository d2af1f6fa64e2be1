/*
 * Keeps string and float settings in memory and mirrors them to one JSON file. The constructor
 * loads the file; after that, reads are answered from memory, and each real change rewrites the
 * whole file through Changed and Save. A file that cannot be read or parsed is moved aside so that
 * its contents survive; if even that fails, the store turns read-only and Save refuses to write.
 * Problems with the file are logged and leave the store usable with the callers' fallbacks.
 */
#include "engine/core/settings_store.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

namespace engine {

namespace fs = std::filesystem;

SettingsStore::SettingsStore(fs::path folder, Log& log, std::string fileName)
    : path_(std::move(folder) / fileName), log_(log) {
  Load();
}

// The first usable variable wins, and one that is set but empty counts as unset. XDG_CONFIG_HOME
// must also be absolute, as a relative path there is to be ignored; the current directory is the
// last resort.
fs::path SettingsStore::DefaultFolder() {
  if (const char* own = std::getenv("SOBREMESA_CONFIG_HOME"); own && *own) return fs::path(own);
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "sobremesa";
  }
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config" / "sobremesa";
  return fs::current_path() / ".sobremesa";
}

void SettingsStore::Load() {
  std::error_code ec;
  // With an error code, exists returns false both for a missing file and for a failed check; ec
  // tells them apart.
  if (!fs::exists(path_, ec)) {
    if (ec) log_.Warning("settings: cannot check ", path_.string(), ": ", ec.message());
    return;  // first run: defaults
  }
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    MoveAside(std::string("it cannot be read (") + std::strerror(errno) + ")");
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions off, a syntax error yields a discarded value instead of a throw.
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    MoveAside(doc.is_discarded() ? "it is not valid JSON" : "it does not hold a JSON object");
    return;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it->is_string()) {
      values_[it.key()] = it->get<std::string>();
    } else if (it->is_number()) {
      values_[it.key()] = it->get<float>();
    } else {
      // The entry stays out of values_, and since Save writes only values_, the next save leaves
      // it out of the file.
      log_.Warning("settings: ignoring \"", it.key(), "\" in ", path_.string(),
                   ": only strings and numbers are stored");
    }
  }
}

void SettingsStore::MoveAside(std::string_view reason) {
  fs::path aside = path_;
  aside += ".corrupt";
  std::error_code ec;
  // Looks for a free name so that an earlier backup is kept: when ".corrupt" exists it tries
  // ".corrupt-1", then ".corrupt-2" and so on.
  for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n) {
    aside = path_;
    aside += ".corrupt-" + std::to_string(n);
  }
  fs::rename(path_, aside, ec);
  if (ec) {
    // The bad file still sits at path_, and a save would overwrite it; this flag makes Save
    // refuse.
    readOnly_ = true;
    log_.Error("settings: ", path_.string(), " is unusable because ", reason,
               ", and it cannot be moved aside (", ec.message(),
               "); using defaults and leaving the file untouched (changes will not be saved)");
    return;
  }
  backup_ = aside;
  log_.Error("settings: ", path_.string(), " is unusable because ", reason, "; kept it as ", aside.string(),
             " and started from defaults");
}

bool SettingsStore::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

bool SettingsStore::HoldsString(std::string_view key) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<std::string>(it->second);
}

bool SettingsStore::HoldsFloat(std::string_view key) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<float>(it->second);
}

// A missing key gives the fallback silently, a key holding a number gives it with a warning;
// numbers are not converted to text.
std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  log_.Warning("settings: \"", key, "\" holds a number where text was expected; using the default");
  return std::string(fallback);
}

float SettingsStore::GetFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const auto* f = std::get_if<float>(&it->second)) return *f;
  log_.Warning("settings: \"", key, "\" holds text where a number was expected; using the default");
  return fallback;
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // An equal value returns before Changed, so setting the same text repeatedly does not touch
    // the disk. A stored number does not match and is replaced by the text.
    if (const auto* s = std::get_if<std::string>(&it->second); s && *s == value) return;
    it->second = std::string(value);
  } else {
    values_.emplace(std::string(key), std::string(value));
  }
  Changed();
}

void SettingsStore::SetFloat(std::string_view key, float value) {
  // JSON has no NaN or infinity: the library would write null, which Load ignores as neither
  // string nor number.
  if (!std::isfinite(value)) {
    log_.Warning("settings: refusing to store a non-finite value for \"", key, "\"");
    return;
  }
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* f = std::get_if<float>(&it->second); f && *f == value) return;
    it->second = value;
  } else {
    values_.emplace(std::string(key), value);
  }
  Changed();
}

void SettingsStore::Remove(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  Changed();
}

// Saves at once, without batching. The result is dropped, so after a failed save the new value
// still holds in memory and goes out with the next successful one.
void SettingsStore::Changed() { Save(); }

// Writes a complete temporary file, flushes it and renames it over the real one, so a failure
// before the rename leaves the previous settings in place. Returns true only when the rename has
// succeeded.
bool SettingsStore::Save() {
  if (readOnly_) {
    log_.Warning("settings: not saving, ", path_.string(), " could not be read and is kept as it is");
    return false;
  }
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    if (const auto* s = std::get_if<std::string>(&value)) {
      doc[key] = *s;
    } else {
      doc[key] = std::get<float>(value);
    }
  }
  // Invalid UTF-8 in a stored string is replaced rather than failing the save.
  const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

  std::error_code ec;
  // A folder that already exists is not an error here.
  fs::create_directories(path_.parent_path(), ec);
  if (ec) {
    log_.Error("settings: cannot create ", path_.parent_path().string(), ": ", ec.message());
    return false;
  }
  // Placed beside the target, because a rename replaces a file in one step only within one file
  // system.
  fs::path temp = path_;
  temp += ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    log_.Error("settings: cannot write ", temp.string(), ": ", std::strerror(errno));
    return false;
  }
  std::size_t written = 0;
  bool ok = true;
  // write may accept only part of the data: if 400 of 1000 bytes go out, the next pass sends the
  // remaining 600 from offset 400. An interrupted call (EINTR) is retried from the same offset.
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  // Forces the data to disk before the rename; otherwise a crash could leave the final name on a
  // file whose contents were not yet stored.
  if (ok && ::fsync(fd) != 0) ok = false;
  // Saved now because close may overwrite errno before the message is built.
  const int savedErrno = errno;
  ::close(fd);
  if (!ok) {
    log_.Error("settings: writing ", temp.string(), " failed: ", std::strerror(savedErrno));
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, path_, ec);
  if (ec) {
    log_.Error("settings: cannot replace ", path_.string(), ": ", ec.message());
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace engine
