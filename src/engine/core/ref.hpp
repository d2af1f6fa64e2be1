#pragma once
// Weak handles to scene objects and components.
//
// Everything that can be destroyed while others refer to it (scene objects,
// components) derives from Tracked. A Ref<T> reads as empty once its target
// has been destroyed, so "no longer exists" is a test, not a dangling pointer.

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace engine {

class Tracked {
 public:
  Tracked() : life_(std::make_shared<char>(0)) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() = default;

  // False from the moment the target is destroyed.
  bool Alive() const { return life_ != nullptr; }
  std::weak_ptr<const void> LifeToken() const { return life_; }

 protected:
  // Called by the owner when the target is destroyed: every handle empties.
  void EndLife() { life_.reset(); }

 private:
  std::shared_ptr<const void> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: implicit by design
  Ref(T* target) {        // NOLINT: implicit by design
    if (target) {
      target_ = target;
      life_ = static_cast<const Tracked*>(target)->LifeToken();
    }
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT: implicit by design
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : target_(other.Get()), life_(other.Get() ? other.Life() : std::weak_ptr<const void>{}) {}

  // The target, or nullptr once it has been destroyed.
  T* Get() const { return life_.expired() ? nullptr : target_; }
  explicit operator bool() const { return !life_.expired(); }
  T* operator->() const {
    T* t = Get();
    if (!t) {
      std::fprintf(stderr, "engine: use of an empty or destroyed Ref\n");
      std::abort();
    }
    return t;
  }
  T& operator*() const { return *operator->(); }

  // The target cast to U, or empty.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

  void Reset() {
    target_ = nullptr;
    life_.reset();
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

  const std::weak_ptr<const void>& Life() const { return life_; }

 private:
  T* target_ = nullptr;
  std::weak_ptr<const void> life_;
};

}  // namespace engine
