#pragma once
// The engine's log: message, warning and error records that go to standard
// error, to a log file and to any number of sinks (tests read one). Safe to use
// from any thread.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

struct LogRecord {
  LogLevel level = LogLevel::Info;
  std::string text;
  double time = 0.0;        // clock time when written
  std::uint64_t frame = 0;  // frame number when written
};

// A sink that keeps every record in memory; tests attach one to read the log.
class LogCapture {
 public:
  std::vector<LogRecord> Records() const;
  // Records whose text contains `needle`, optionally of one level only.
  std::size_t Count(std::string_view needle) const;
  std::size_t Count(LogLevel level) const;
  bool Contains(std::string_view needle) const { return Count(needle) > 0; }
  void Clear();

 private:
  friend class Log;
  void Add(const LogRecord& record);
  mutable std::mutex mutex_;
  std::vector<LogRecord> records_;
};

class Log {
 public:
  using Sink = std::function<void(const LogRecord&)>;

  Log();
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  template <class... Args>
  void Info(const Args&... args) { Write(LogLevel::Info, Concat(args...)); }
  template <class... Args>
  void Warning(const Args&... args) { Write(LogLevel::Warning, Concat(args...)); }
  template <class... Args>
  void Error(const Args&... args) { Write(LogLevel::Error, Concat(args...)); }

  void Write(LogLevel level, std::string text);

  void SetStderr(bool on);
  // Appends to `path` (its folder is created). Returns false, with an error
  // record, when the file cannot be opened; the log goes on without it.
  bool SetFile(const std::filesystem::path& path);
  // Attaches a sink; keep the returned id to detach it.
  int AddSink(Sink sink);
  void RemoveSink(int id);
  // Attaches a capture sink; detached when the returned object is released.
  std::shared_ptr<LogCapture> Capture();

  // Where records take their time and frame number from (set by the context).
  void SetClockSource(std::function<std::pair<double, std::uint64_t>()> source);

  template <class... Args>
  static std::string Concat(const Args&... args) {
    if constexpr (sizeof...(Args) == 1 && (std::is_convertible_v<Args, std::string_view> && ...)) {
      return std::string(std::string_view(args...));
    } else {
      std::ostringstream out;
      (out << ... << args);
      return out.str();
    }
  }

 private:
  struct SinkEntry {
    int id;
    Sink sink;
  };
  std::mutex mutex_;
  bool toStderr_ = true;
  std::ofstream file_;
  std::vector<SinkEntry> sinks_;
  std::vector<std::pair<int, std::weak_ptr<LogCapture>>> captures_;
  int nextId_ = 1;
  std::function<std::pair<double, std::uint64_t>()> clockSource_;
};

}  // namespace engine
