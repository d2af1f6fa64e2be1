#pragma once
// A small generic tree: ordered children, a value, a parent. The searching
// checkers players keep the positions they explore in one. A node owns its
// children; nodes are never removed, and a node stays where it is for as long
// as its tree lives (children are kept in a list), so routines of a search can
// hold on to the node they fill in across frames.

#include <functional>
#include <list>
#include <sstream>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/math.hpp"

namespace sobremesa::checkers {

// The text of a node's value, for the diagnostic log.
inline std::string ValueText(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}
inline std::string ValueText(const engine::Vec4& value) {
  std::ostringstream out;
  out << '(' << value.x << ", " << value.y << ", " << value.z << ", " << value.w << ')';
  return out.str();
}

template <typename T>
class Tree {
 public:
  explicit Tree(T value, Tree* parent = nullptr) : value_(std::move(value)), parent_(parent) {}
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // A new last child holding `value`, whose parent is this node.
  Tree& AddChild(T value) { return children_.emplace_back(std::move(value), this); }

  const std::list<Tree>& Children() const { return children_; }
  std::list<Tree>& Children() { return children_; }

  const T& Value() const { return value_; }
  T& Value() { return value_; }
  void SetValue(T value) { value_ = std::move(value); }

  Tree* Parent() const { return parent_; }
  void SetParent(Tree* parent) { parent_ = parent; }

  // Depth-first, pre-order: the visitor sees this node, then each child's
  // subtree in order. Each value's text also goes to `log` when one is given.
  void Traverse(const std::function<void(const T&)>& visitor, engine::Log* log = nullptr) const {
    visitor(value_);
    if (log != nullptr) log->Info("tree node ", ValueText(value_));
    for (const Tree& child : children_) child.Traverse(visitor, log);
  }

 private:
  std::list<Tree> children_;
  T value_;
  Tree* parent_;
};

}  // namespace sobremesa::checkers
