#pragma once
// What there is to draw: the enabled mesh renderers, cameras, lights and 3D
// texts of a context, registered by the components themselves while they are
// enabled and active. A renderer walks this each frame; game code asks it for
// the main camera.

#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/context.hpp"
#include "engine/render/text_mesh.hpp"

namespace engine {

class Camera;
class DirectionalLight;
class MeshRenderer;

class RenderScene final : public Service {
 public:
  explicit RenderScene(Context& context) : context_(context) {}

  Context& Ctx() const { return context_; }

  // Light that reaches everything, shadowed or not.
  Color ambient = Color(0.25f, 0.25f, 0.28f, 1.0f);
  // How 3D texts become glyphs; empty: they are not drawn.
  TextMeshLayout textLayout;

  // Enabled and active, in the order they became so.
  const std::vector<MeshRenderer*>& MeshRenderers() const { return meshRenderers_; }
  const std::vector<Camera*>& Cameras() const { return cameras_; }
  const std::vector<DirectionalLight*>& Lights() const { return lights_; }
  const std::vector<TextMesh*>& TextMeshes() const { return textMeshes_; }

  // The cameras in the order they draw: by depth, lower first; equal depths
  // in the order they became active.
  std::vector<Camera*> CamerasInDrawOrder() const;
  // The first active camera whose object is tagged "MainCamera"; null when none.
  Camera* MainCamera() const;
  // The light that lights and shadows the scene: the first active one, or null.
  DirectionalLight* SunLight() const { return lights_.empty() ? nullptr : lights_.front(); }

  // Called by the components.
  void Add(MeshRenderer* r) { Insert(meshRenderers_, r); }
  void Remove(MeshRenderer* r) { Erase(meshRenderers_, r); }
  void Add(Camera* c) { Insert(cameras_, c); }
  void Remove(Camera* c) { Erase(cameras_, c); }
  void Add(DirectionalLight* l) { Insert(lights_, l); }
  void Remove(DirectionalLight* l) { Erase(lights_, l); }
  void Add(TextMesh* t) { Insert(textMeshes_, t); }
  void Remove(TextMesh* t) { Erase(textMeshes_, t); }

  static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";

 private:
  template <class T>
  static void Insert(std::vector<T*>& list, T* item) {
    for (T* x : list)
      if (x == item) return;
    list.push_back(item);
  }
  template <class T>
  static void Erase(std::vector<T*>& list, T* item) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (*it == item) {
        list.erase(it);
        return;
      }
    }
  }

  Context& context_;
  std::vector<MeshRenderer*> meshRenderers_;
  std::vector<Camera*> cameras_;
  std::vector<DirectionalLight*> lights_;
  std::vector<TextMesh*> textMeshes_;
};

}  // namespace engine
