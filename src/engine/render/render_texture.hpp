#pragma once
// Render textures: pictures that a camera draws into (its target), with an
// optional depth picture. The renderer owns the GPU side and keeps it for as
// long as the render texture lives; materials can show a render texture.

#include <memory>
#include <string>

#include "engine/core/math.hpp"

namespace engine {

class RenderTexture {
 public:
  // Sides are clamped to 1 ... 8192.
  RenderTexture(std::string name, int width, int height, bool withDepth = true);

  const std::string& Name() const { return name_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  IVec2 Size() const { return IVec2(width_, height_); }
  bool HasDepth() const { return withDepth_; }
  // Resizing makes the renderer rebuild its side on the next frame.
  void Resize(int width, int height);
  std::uint64_t Revision() const { return revision_; }

  static constexpr int MAX_SIDE = 8192;

 private:
  std::string name_;
  int width_;
  int height_;
  bool withDepth_;
  std::uint64_t revision_ = 1;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

inline RenderTexturePtr MakeRenderTexture(std::string name, int width, int height, bool withDepth = true) {
  return std::make_shared<RenderTexture>(std::move(name), width, height, withDepth);
}

}  // namespace engine
