#pragma once
// Multicast events. Handlers may connect or disconnect (themselves or others)
// while the event is being emitted: the emission works on the handlers that
// were connected when it began, and skips any disconnected since.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct EventSlotBase {
  bool connected = true;
};
}  // namespace detail

// A handle of one connection; copying it does not duplicate the connection.
class Connection {
 public:
  Connection() = default;
  explicit Connection(std::weak_ptr<detail::EventSlotBase> slot) : slot_(std::move(slot)) {}
  void Disconnect() {
    if (auto s = slot_.lock()) s->connected = false;
    slot_.reset();
  }
  bool Connected() const {
    auto s = slot_.lock();
    return s && s->connected;
  }

 private:
  std::weak_ptr<detail::EventSlotBase> slot_;
};

// Disconnects when it goes out of scope.
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Connection c) : connection_(std::move(c)) {}  // NOLINT: implicit by design
  ScopedConnection(ScopedConnection&& other) noexcept : connection_(std::exchange(other.connection_, {})) {}
  ScopedConnection& operator=(ScopedConnection&& other) noexcept {
    if (this != &other) {
      connection_.Disconnect();
      connection_ = std::exchange(other.connection_, {});
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { connection_.Disconnect(); }
  void Disconnect() { connection_.Disconnect(); }
  bool Connected() const { return connection_.Connected(); }

 private:
  Connection connection_;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Connection Connect(Handler handler) {
    auto slot = std::make_shared<Slot>();
    slot->handler = std::move(handler);
    Prune();
    slots_.push_back(slot);
    return Connection(slot);
  }

  void Emit(Args... args) {
    if (slots_.empty()) return;
    auto snapshot = slots_;
    for (auto& slot : snapshot) {
      if (slot->connected) slot->handler(args...);
    }
  }

  void DisconnectAll() {
    for (auto& slot : slots_) slot->connected = false;
    slots_.clear();
  }

  std::size_t HandlerCount() const {
    std::size_t n = 0;
    for (auto& slot : slots_) n += slot->connected ? 1 : 0;
    return n;
  }

  ~Event() { DisconnectAll(); }
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

 private:
  struct Slot : detail::EventSlotBase {
    Handler handler;
  };
  void Prune() {
    std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return !s->connected; });
  }
  std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace engine
