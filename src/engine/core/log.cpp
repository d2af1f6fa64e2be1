/*
 * Stamps each message with time and frame, then passes it to standard error, the file, the sinks
 * and the captures, in that order. The log's mutex is held for the whole of Write, so records from
 * several threads never mix. Sinks and the clock source run under that lock and must not call back
 * into the same log. Each capture has a mutex of its own for its readers.
 */
#include "engine/core/log.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace engine {

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<LogRecord> LogCapture::Records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::size_t LogCapture::Count(std::string_view needle) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), [&](const LogRecord& r) {
    return r.text.find(needle) != std::string::npos;
  }));
}

std::size_t LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(records_.begin(), records_.end(), [&](const LogRecord& r) { return r.level == level; }));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

void LogCapture::Add(const LogRecord& record) {
  std::lock_guard lock(mutex_);
  records_.push_back(record);
}

Log::Log() = default;
Log::~Log() = default;

void Log::Write(LogLevel level, std::string text) {
  std::lock_guard lock(mutex_);
  LogRecord record;
  record.level = level;
  record.text = std::move(text);
  // Without a clock source the record keeps time 0 and frame 0.
  if (clockSource_) {
    const auto [time, frame] = clockSource_();
    record.time = time;
    record.frame = frame;
  }
  char prefix[64];
  // Time 1.5 in frame 90 gives "[    1.500 #90] info: ". Passing data() to %s works because the
  // level names are string literals, which end in a null.
  std::snprintf(prefix, sizeof prefix, "[%9.3f #%llu] %s: ", record.time,
                static_cast<unsigned long long>(record.frame), LogLevelName(level).data());
  if (toStderr_) {
    std::fprintf(stderr, "%s%s\n", prefix, record.text.c_str());
  }
  if (file_.is_open()) {
    file_ << prefix << record.text << '\n';
    // Flushed for each record, so the last lines before a crash reach the file.
    file_.flush();
  }
  for (auto& entry : sinks_) entry.sink(record);
  for (auto it = captures_.begin(); it != captures_.end();) {
    // The locked pointer keeps the capture alive during Add; entries whose capture has been
    // released are dropped here.
    if (auto capture = it->second.lock()) {
      capture->Add(record);
      ++it;
    } else {
      it = captures_.erase(it);
    }
  }
}

void Log::SetStderr(bool on) {
  std::lock_guard lock(mutex_);
  toStderr_ = on;
}

bool Log::SetFile(const std::filesystem::path& path) {
  {
    // This scope must end before Error below, which locks the same mutex in Write and would
    // deadlock.
    std::lock_guard lock(mutex_);
    if (file_.is_open()) file_.close();
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    file_.open(path, std::ios::app);
    if (file_.is_open()) return true;
  }
  Error("cannot open the log file ", path.string(), "; logging to standard error only");
  return false;
}

int Log::AddSink(Sink sink) {
  std::lock_guard lock(mutex_);
  const int id = nextId_++;
  sinks_.push_back({id, std::move(sink)});
  return id;
}

void Log::RemoveSink(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [id](const SinkEntry& e) { return e.id == id; });
}

std::shared_ptr<LogCapture> Log::Capture() {
  auto capture = std::make_shared<LogCapture>();
  std::lock_guard lock(mutex_);
  // Only a weak pointer is stored: the caller owns the capture.
  captures_.emplace_back(nextId_++, capture);
  return capture;
}

void Log::SetClockSource(std::function<std::pair<double, std::uint64_t>()> source) {
  std::lock_guard lock(mutex_);
  clockSource_ = std::move(source);
}

}  // namespace engine
