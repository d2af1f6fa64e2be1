#pragma once
// Draws a mesh with a material at its object's pose.

#include "engine/core/component.hpp"
#include "engine/core/color.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshPtr m, MaterialPtr mat) : mesh(std::move(m)), material(std::move(mat)) {}

  MeshPtr mesh;
  MaterialPtr material;     // none: drawn in a plain grey
  Color tint = Color::White();  // multiplies this renderer's material colour only
  bool castShadows = true;
  bool receiveShadows = true;

  // The mesh's bounds in the world (a zero box at the object when there is no mesh).
  Bounds WorldBounds() const;

  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace engine
