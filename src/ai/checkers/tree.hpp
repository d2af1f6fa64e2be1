#pragma once
// A small generic tree: ordered children, a value, a parent. The searching
// checkers players keep the positions they explore in one. A node owns its
// children; nodes are never removed, and a node stays where it is for as long
// as its tree lives (children are kept in a list), so routines of a search can
// hold on to the node they fill in across frames.

#include <functional>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

// Visits the nodes of a tree in post-order, a bounded number at a time, so
// that a large tree can be folded or taken apart over several frames. The
// visitor sees a node after all of its children (depth 0 is the root). The
// tree must not gain nodes while it is walked; the visitor may clear the
// children of the node it is given (they have all been visited).
template <typename T>
class PostOrderWalk {
 public:
  explicit PostOrderWalk(Tree<T>& root) { stack_.push_back({&root, root.Children().begin(), 0}); }

  // Visits up to `maxNodes` nodes; true once every node has been visited.
  template <typename Visit>
  bool Run(std::size_t maxNodes, Visit&& visit) {
    std::size_t visited = 0;
    while (!stack_.empty() && visited < maxNodes) {
      Pending& top = stack_.back();
      if (top.next != top.node->Children().end()) {
        Tree<T>& child = *top.next;
        ++top.next;
        const int depth = top.depth + 1;
        stack_.push_back({&child, child.Children().begin(), depth});
        continue;
      }
      visit(*top.node, top.depth);
      stack_.pop_back();
      ++visited;
    }
    return stack_.empty();
  }

  bool Done() const { return stack_.empty(); }

 private:
  struct Pending {
    Tree<T>* node;
    typename std::list<Tree<T>>::iterator next;
    int depth;
  };
  std::vector<Pending> stack_;
};

// Trees whose nodes are freed a bounded number at a time (a search's tree of
// the last request can hold a hundred thousand nodes).
template <typename T>
class TreeDisposal {
 public:
  void Add(std::unique_ptr<Tree<T>> tree) {
    if (tree) trees_.push_back(std::move(tree));
  }
  // Frees up to about `maxNodes` nodes; true when nothing is left.
  bool Run(std::size_t maxNodes) {
    while (!trees_.empty() && maxNodes > 0) {
      if (!walk_) walk_ = std::make_unique<PostOrderWalk<T>>(*trees_.back());
      std::size_t freed = 0;
      const bool done = walk_->Run(maxNodes, [&freed](Tree<T>& node, int) {
        freed += node.Children().size();
        node.Children().clear();
      });
      maxNodes = freed >= maxNodes ? 0 : maxNodes - freed;
      if (!done) return false;
      walk_.reset();
      trees_.pop_back();
    }
    return trees_.empty();
  }
  bool Empty() const { return trees_.empty(); }

 private:
  std::vector<std::unique_ptr<Tree<T>>> trees_;
  std::unique_ptr<PostOrderWalk<T>> walk_;
};

}  // namespace sobremesa::checkers
