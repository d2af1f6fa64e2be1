#pragma once
// The OpenGL renderer: draws the render scene (engine/render) and the screen
// overlay with OpenGL 3.3 core or OpenGL ES 3.0, whichever context the
// backend made current. Shaders are written once in the subset the two
// share; the version line is chosen by Init.
//
// Each frame (FrameHook::Render): one shadow pass for the sun light, then
// every active camera by depth (opaque batches, 3D texts, transparent
// surfaces farthest first, image effects), then the overlay. Renderers that
// share a mesh and a material are drawn as one instanced draw.
//
// GL errors are logged, never thrown; a missing texture draws as the flat
// colour. See docs/rendering.md.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/core/picture.hpp"

namespace engine {
class Camera;
class Mesh;
class RenderTexture;
struct ImageEffect;
struct Material;
}  // namespace engine

namespace engine::gl {

enum class GlProfile { Core33, Es30 };

struct FrameStats {
  int drawCalls = 0;        // every draw, all passes
  int triangles = 0;
  int shadowDrawCalls = 0;
  int overlayDrawCalls = 0;
  int cameras = 0;
  int instances = 0;        // mesh renderers drawn, summed over cameras
};

class Renderer final : public Service {
 public:
  explicit Renderer(Context& context);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // With the GL context current: builds the shaders and shared GL objects and
  // adds the Render hook. False, with the reason logged, when that fails.
  bool Init(GlProfile profile);
  bool Ready() const { return ready_; }
  GlProfile Profile() const { return profile_; }
  // Releases every GL object; call while the context is still current.
  void Shutdown();

  // Draws one frame into the target framebuffer (the Render hook calls this).
  void RenderFrame();
  // The target framebuffer's pixels, rows top to bottom.
  Picture ReadPixels();
  // A render texture's colour as drawn so far (an empty picture if it was never drawn).
  Picture ReadRenderTexture(const RenderTexture& texture);

  const FrameStats& LastFrameStats() const { return stats_; }
  // The framebuffer that is the window (0 on desktops).
  void SetTargetFramebuffer(unsigned framebuffer) { targetFramebuffer_ = framebuffer; }
  // Side of the square shadow map in texels (default 2048).
  void SetShadowMapSize(int size);

  struct Impl;

 private:
  Context& context_;
  std::unique_ptr<Impl> impl_;
  bool ready_ = false;
  GlProfile profile_ = GlProfile::Core33;
  unsigned targetFramebuffer_ = 0;
  int hookId_ = 0;
  FrameStats stats_;
};

}  // namespace engine::gl
