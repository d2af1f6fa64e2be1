/*
 * Registers a 3D text with its context's RenderScene while it is enabled; removal tolerates a
 * missing scene.
 */
#include "engine/render/text_mesh.hpp"

#include "engine/core/context.hpp"
#include "engine/render/render_scene.hpp"

namespace engine {

void TextMesh::OnEnabled() { Ctx().GetService<RenderScene>().Add(this); }
void TextMesh::OnDisabled() {
  if (auto* s = Ctx().FindService<RenderScene>()) s->Remove(this);
}

}  // namespace engine
