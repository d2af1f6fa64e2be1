/*
 * Keeps the RenderScene service's lists in step with the components: mesh renderers and
 * directional lights add themselves when enabled and remove themselves when disabled.
 */
#include "engine/render/mesh_renderer.hpp"

#include "engine/core/context.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/directional_light.hpp"
#include "engine/render/render_scene.hpp"

namespace engine {

// Without a mesh this is a box of no size at the object's position.
Bounds MeshRenderer::WorldBounds() const {
  if (!mesh) {
    const Vec3 p = Object().Position();
    return Bounds{p, p};
  }
  return mesh->GetBounds().Transformed(Object().LocalToWorld());
}

void MeshRenderer::OnEnabled() { Ctx().GetService<RenderScene>().Add(this); }
void MeshRenderer::OnDisabled() {
  // Looked up with a null check, so disabling still works when the service is absent.
  if (auto* s = Ctx().FindService<RenderScene>()) s->Remove(this);
}

Vec3 DirectionalLight::Direction() const { return glm::normalize(Object().Forward()); }
void DirectionalLight::OnEnabled() { Ctx().GetService<RenderScene>().Add(this); }
void DirectionalLight::OnDisabled() {
  if (auto* s = Ctx().FindService<RenderScene>()) s->Remove(this);
}

}  // namespace engine
