/*
 * Draws the frame with OpenGL: mesh renderers, a directional shadow map, 3D texts, image effects
 * and the screen overlay. Init builds the programs and shared buffers and hooks RenderFrame into
 * the context's render step; each frame then uploads what changed, draws the shadow map, draws
 * each camera in order and puts the overlay on top. GPU copies are cached by object address, with
 * a weak pointer to tell a dead owner from a live one. The passes share one Impl, whose light
 * values, instance array and statistics pointer are refilled as the frame goes on. Init,
 * RenderFrame and Shutdown need the GL context current.
 */
#include "engine/render/gl/renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>

#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/directional_light.hpp"
#include "engine/render/image_effect.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_scene.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/screen_overlay.hpp"
#include "engine/render/text_mesh.hpp"
#if SOBREMESA_RENDER_UI
#include "engine/render/ui_drawing.hpp"
#endif
#include "engine/render/gl/gl_program.hpp"
#include "engine/render/gl/shaders.hpp"

namespace engine::gl {

namespace {

// 16 + 4 floats, sent as five vec4 attributes. PushInstance, BindInstances and EnsureMesh rely on
// the same layout, so change them together.
constexpr int INSTANCE_FLOATS = 20;  // model matrix and tint
// 3 + 2 + 4 + 1 floats per vertex. AddQuad writes them in this order and Init describes the same
// offsets to GL.
constexpr int OVERLAY_FLOATS = 10;   // position, uv, colour, textured
// Locations 0 to 2 hold the mesh's position, normal and uv; the instance data takes 3 to 7.
constexpr GLuint FIRST_INSTANCE_ATTRIBUTE = 3;

// The GPU copy of one mesh at one revision. usable is false when that revision failed validation,
// in which case a vertex array may exist without buffers. Copying the struct copies GL names, not
// objects, so only the map entry should release them.
struct MeshGpu {
  std::weak_ptr<const Mesh> owner;
  std::uint64_t revision = 0;
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  bool usable = false;
};

// There is no revision here: a picture's pixels are uploaded once and reused for as long as the
// same picture object lives.
struct TextureGpu {
  std::weak_ptr<const Picture> owner;
  GLuint texture = 0;
};

// A framebuffer with a colour texture and a depth texture (or none).
struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
};

// revision is the one the target was built for. drawn becomes true when a camera starts drawing
// into it and goes back to false when it is rebuilt, so a merely cleared target cannot be read
// back as a picture.
struct TargetGpu {
  std::weak_ptr<RenderTexture> owner;
  std::uint64_t revision = 0;
  Target target;
  bool drawn = false;
};

// Keeps a copy of the source text, so an edited effect is noticed by comparison and built again.
struct EffectGpu {
  std::weak_ptr<ImageEffect> owner;
  std::string source;
  std::unique_ptr<Program> program;  // null: it failed to build
};

// One mesh renderer's contribution to the current frame. The pointers are borrowed: gpu points
// into the meshes map, whose elements stay put when others are added, but erasing an entry would
// leave it dangling. That is why Prune runs before the list is filled.
struct DrawItem {
  MeshGpu* gpu;
  const Mesh* mesh;
  const Material* material;
  Mat4 model;
  Vec4 tint;
  Vec3 center;
  int layer;
  bool castShadows;
  bool receiveShadows;
};

// A single shared instance, so renderers without a material have the same material address and can
// be batched together.
const Material& DefaultMaterial() {
  static const Material m = [] {
    Material d;
    d.name = "default";
    d.baseColor = Color(0.7f, 0.7f, 0.7f, 1.0f);
    return d;
  }();
  return m;
}

}  // namespace

// Holds the GL state and the passes, keeping GL types out of the renderer's public class. Nothing
// here frees GL objects on destruction; Shutdown does that while the context is current.
struct Renderer::Impl {
  explicit Impl(Context& c) : context(c) {}

  Context& context;
  GlProfile profile = GlProfile::Core33;
  Program surface, shadow, overlay, copy;
  // A 1 x 1 white texture bound wherever a picture is absent or unusable, so that multiplying by
  // it leaves the colour unchanged.
  GLuint white = 0;
  GLuint instanceBuffer = 0;
  GLuint overlayVao = 0, overlayBuffer = 0;
  // A core profile refuses to draw without a bound vertex array, even when the vertex shader reads
  // no attributes; fullscreen passes bind this one.
  GLuint emptyVao = 0;
  Target shadowMap;
  int shadowSize = 2048;
  // Shared by the cameras that draw offscreen, one after another. MakeTarget rebuilds them when
  // the next camera's viewport has another size.
  Target cameraBuffer, swap[2];
  std::unordered_map<const Mesh*, MeshGpu> meshes;
  std::unordered_map<const Picture*, TextureGpu> textures;
  std::unordered_map<const RenderTexture*, TargetGpu> targets;
  std::unordered_map<const ImageEffect*, EffectGpu> effectPrograms;
  std::set<std::string> reported;
  std::vector<float> instanceData;
  std::vector<float> overlayData;
  // Points at the renderer's statistics only while RenderFrame runs. The drawing helpers use it
  // unchecked, so they must not be called outside a frame.
  FrameStats* stats = nullptr;

  // Light of the frame.
  bool shadowOn = false;
  Mat4 lightViewProjection{1.0f};
  Vec3 lightDirection{0.0f, -1.0f, 0.0f};
  Vec3 lightColor{0.0f};
  // ShadowPass converts these from scene units to map units. With a softness of 0.02 and an area
  // radius of 5, the spread is 0.02 * 0.5 / 10 = 0.001 of the map's width. They keep old values
  // when no map is drawn, which is harmless because shadowOn is then false.
  float shadowStrength = 0.0f, shadowSpread = 0.0f, shadowBias = 0.0f, shadowSlopeBias = 0.0f;
  Vec3 ambient{0.0f};

  // ---- Diagnostics
  void ReportOnce(const std::string& key, const std::string& text, bool error = true) {
    // The set insertion fails for a key seen before, so a problem that returns every frame is
    // logged once per renderer, not sixty times a second.
    if (!reported.insert(key).second) return;
    if (error) {
      context.GetLog().Error("renderer: ", text);
    } else {
      context.GetLog().Warning("renderer: ", text);
    }
  }
  void CheckErrors(const char* where) {
    // GL can hold several error flags and hands them out one per call. The bound of eight stops
    // the loop if the driver keeps reporting an error, as it may once a context is lost.
    for (int k = 0; k < 8; ++k) {
      const GLenum e = glGetError();
      if (e == GL_NO_ERROR) return;
      char code[16];
      std::snprintf(code, sizeof code, "0x%04X", e);
      ReportOnce(std::string("gl:") + where + code, std::string("OpenGL error ") + code + " in " + where);
    }
  }

  // ---- Targets
  static void DeleteTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteTextures(1, &t.depth);
    t = Target{};
  }
  // (Re)makes `t` at the given size; colour and/or depth textures.
  bool MakeTarget(Target& t, int width, int height, bool color, bool depth, bool depthCompare, const std::string& name) {
    // Only the size is compared, not the attachments or filters, so a given Target must be
    // requested with the same flags each time. An early return also leaves the framebuffer binding
    // alone, whereas a rebuild leaves the new one bound; callers therefore bind the one they want
    // themselves.
    if (t.fbo && t.width == width && t.height == height) return true;
    DeleteTarget(t);
    t.width = width;
    t.height = height;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (color) {
      glGenTextures(1, &t.color);
      glBindTexture(GL_TEXTURE_2D, t.color);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    } else {
      // With no colour texture the draw and read buffers must be switched off, or some GL versions
      // call the framebuffer incomplete.
      const GLenum none = GL_NONE;
      glDrawBuffers(1, &none);
      glReadBuffer(GL_NONE);
    }
    if (depth) {
      glGenTextures(1, &t.depth);
      glBindTexture(GL_TEXTURE_2D, t.depth);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
      // Linear filtering on a comparing depth texture blends the results of neighbouring
      // comparisons, which softens shadow edges. Plain depth is read with nearest, since ES 3.0
      // does not filter depth textures without comparison.
      const GLint filter = depthCompare ? GL_LINEAR : GL_NEAREST;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      if (depthCompare) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
      }
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      ReportOnce("fbo:" + name, "framebuffer '" + name + "' is incomplete (status " + std::to_string(status) + ")");
      // Going back to an empty target makes the next request try again; the message is still
      // logged only once per name.
      DeleteTarget(t);
      return false;
    }
    return true;
  }

  TargetGpu* EnsureRenderTexture(const RenderTexturePtr& rt) {
    if (!rt) return nullptr;
    TargetGpu& g = targets[rt.get()];
    if (g.owner.lock() != rt) g = TargetGpu{};  // a new texture at a freed address
    g.owner = rt;
    if (!g.target.fbo || g.revision != rt->Revision()) {
      // Made in the middle of a pass (an effect's input): keep what is bound.
      GLint bound = 0;
      // The clear and the creation below both need the new framebuffer bound, so the previous
      // binding is saved here and put back on success and failure alike.
      glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
      g.revision = rt->Revision();
      g.drawn = false;
      DeleteTarget(g.target);
      const bool made = MakeTarget(g.target, rt->Width(), rt->Height(), true, rt->HasDepth(), false, rt->Name());
      if (made) {
        // A fresh render texture reads as transparent black until drawn.
        GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        // glClear obeys the scissor box and the depth mask, so both are opened first; otherwise
        // part of the texture could keep undefined contents.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | (rt->HasDepth() ? GL_DEPTH_BUFFER_BIT : 0));
        if (scissor) glEnable(GL_SCISSOR_TEST);
      }
      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
      if (!made) return nullptr;
    }
    return &g;
  }

  // ---- Resources
  MeshGpu* EnsureMesh(const MeshPtr& mesh) {
    // The mesh must not be null. Returns null when the mesh cannot be drawn, and callers then
    // leave it out of the frame.
    MeshGpu& g = meshes[mesh.get()];
    // The map is keyed by address, so an entry may belong to a dead mesh whose memory was reused.
    // Its buffers are released before the entry starts afresh.
    if (g.owner.lock() != mesh) {
      ReleaseMesh(g);
      g = MeshGpu{};
    }
    // A hit covers both outcomes: a valid revision gives its buffers, and a failed one gives null
    // without validating again until the revision changes.
    if (g.vao && g.revision == mesh->Revision()) return g.usable ? &g : nullptr;
    g.owner = mesh;
    g.revision = mesh->Revision();
    std::string why;
    if (!mesh->Validate(&why)) {
      ReportOnce("mesh:" + mesh->name + std::to_string(mesh->Revision()), "not drawn: " + why);
      g.usable = false;
      if (!g.vao) glGenVertexArrays(1, &g.vao);  // remember the failure for this revision
      return nullptr;
    }
    std::vector<Vec3> normals = mesh->normals;
    if (normals.empty()) {
      // Missing normals are computed on a copy, so drawing does not alter the caller's mesh or its
      // revision.
      Mesh withNormals = *mesh;
      withNormals.RecalculateNormals();
      normals = std::move(withNormals.normals);
    }
    std::vector<float> vertices;
    vertices.reserve(mesh->positions.size() * 8);
    for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
      const Vec3 p = mesh->positions[i], n = normals[i];
      // Vertices beyond the end of the uv list get (0, 0), so a mesh without uvs still fills the
      // same eight float layout.
      const Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2(0.0f);
      vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    if (!g.vao) glGenVertexArrays(1, &g.vao);
    if (!g.vbo) glGenBuffers(1, &g.vbo);
    if (!g.ebo) glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    // The element buffer binding is recorded in the bound vertex array, unlike the array buffer's.
    // It must be made after the vertex array is bound and before it is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    for (GLuint a = 0; a < 5; ++a) {
      // Only the enabling and the per-instance step are stored here. The pointers depend on where
      // a batch begins in the instance buffer, so BindInstances must set them before each draw.
      glEnableVertexAttribArray(FIRST_INSTANCE_ATTRIBUTE + a);
      glVertexAttribDivisor(FIRST_INSTANCE_ATTRIBUTE + a, 1);
    }
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh->indices.size());
    g.usable = true;
    return &g;
  }
  static void ReleaseMesh(MeshGpu& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ebo) glDeleteBuffers(1, &g.ebo);
    // Zeroed names make a second release do nothing. The index count and revision stay as they
    // were, so an entry to be reused must be reset as well.
    g.vao = g.vbo = g.ebo = 0;
  }

  // The texture of a picture; the white texture (a flat colour) when there is none or it is unusable.
  GLuint TextureOf(const PicturePtr& picture) {
    // No picture is a normal case and passes silently; an invalid one is reported as a warning,
    // once per name.
    if (!picture) return white;
    if (!picture->Valid()) {
      ReportOnce("picture:" + picture->name, "picture '" + picture->name + "' is not valid (" +
                                                std::to_string(picture->width) + " x " + std::to_string(picture->height) +
                                                "); drawing a flat colour",
                 false);
      return white;
    }
    TextureGpu& g = textures[picture.get()];
    // Both the owner and the texture must match, so a new picture at a reused address is uploaded
    // instead of showing the old image.
    if (g.owner.lock() == picture && g.texture) return g.texture;
    if (g.texture) glDeleteTextures(1, &g.texture);
    g.owner = picture;
    glGenTextures(1, &g.texture);
    // Binds on whichever texture unit is active, so an upload replaces that unit's binding.
    // Callers select the unit they mean to fill before calling and bind the returned name
    // afterwards.
    glBindTexture(GL_TEXTURE_2D, g.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture->pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return g.texture;
  }

  // Drops what belongs to meshes, pictures and render textures that no longer exist.
  void Prune() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.owner.expired()) {
        ReleaseMesh(it->second);
        // erase returns the next iterator, so the loop advances only in the other branch. The
        // three loops below work the same way.
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.owner.expired()) {
        if (it->second.texture) glDeleteTextures(1, &it->second.texture);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = targets.begin(); it != targets.end();) {
      if (it->second.owner.expired()) {
        DeleteTarget(it->second.target);
        it = targets.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = effectPrograms.begin(); it != effectPrograms.end();) {
      if (it->second.owner.expired()) {
        if (it->second.program) it->second.program->Release();
        it = effectPrograms.erase(it);
      } else {
        ++it;
      }
    }
  }

  void Draw(GLenum mode, GLsizei count, GLsizei instances, int trianglesEach) {
    glDrawElementsInstanced(mode, count, GL_UNSIGNED_INT, nullptr, instances);
    ++stats->drawCalls;
    // trianglesEach is counted per instance: a 12 triangle box drawn 50 times in one call adds 600
    // triangles and one draw call.
    stats->triangles += trianglesEach * instances;
  }

  // Points the instance attributes of the bound vertex array at `first` in the instance buffer.
  void BindInstances(std::size_t first) {
    // Neither GL 3.3 nor ES 3.0 has a base instance argument, so the attribute pointers are moved
    // instead. For first = 2 and a = 1 the offset is (2 * 20 + 4) * 4 = 176 bytes. The mesh's
    // vertex array must already be bound, since it records these pointers.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizei stride = INSTANCE_FLOATS * sizeof(float);
    for (GLuint a = 0; a < 5; ++a) {
      const std::size_t offset = (first * INSTANCE_FLOATS + a * 4) * sizeof(float);
      glVertexAttribPointer(FIRST_INSTANCE_ATTRIBUTE + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    }
  }
  void PushInstance(const DrawItem& item) {
    const float* m = &item.model[0][0];
    // The matrix is stored column by column, so each of its four columns fills one vec4 attribute
    // and the tint fills the fifth.
    instanceData.insert(instanceData.end(), m, m + 16);
    instanceData.insert(instanceData.end(), {item.tint.x, item.tint.y, item.tint.z, item.tint.w});
  }
  void UploadInstances() {
    // Replaces the whole buffer, so each pass must fill instanceData completely and upload it
    // before its first draw. Offsets from an earlier pass mean nothing afterwards.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)), instanceData.data(),
                 GL_STREAM_DRAW);
  }

  // ---- Passes
  void ShadowPass(const std::vector<DrawItem>& items, const DirectionalLight* sun, const Camera* viewer) {
    // Cleared first so that every early return below leaves the frame without shadows rather than
    // with last frame's map.
    shadowOn = false;
    if (!sun || !sun->castShadows || sun->shadowStrength <= 0.0f) return;
    std::vector<const DrawItem*> casters;
    Bounds all;
    float depthRange = 1.0f;
    for (const DrawItem& item : items) {
      // A transparent surface would throw a shadow as solid as an opaque one, because the map
      // stores only depth; such items are left out.
      if (!item.castShadows || item.material->Transparent()) continue;
      const Bounds b = item.mesh->GetBounds().Transformed(item.model);
      if (casters.empty()) {
        all = b;
      } else {
        // Adding the minimum and maximum corners is enough to grow an axis-aligned box around
        // another.
        all.Encapsulate(b.min);
        all.Encapsulate(b.max);
      }
      casters.push_back(&item);
    }
    if (casters.empty()) return;
    if (!MakeTarget(shadowMap, shadowSize, shadowSize, false, true, true, "shadow map")) return;
    // The shadowed area: the casters' bounding sphere, or with a shadow
    // distance the part of it in front of the main camera.
    const float reach = std::max(glm::length(all.Extents()), 1e-3f);
    Vec3 center = all.Center();
    float radius = reach;
    // The shorter distance applies only when it is smaller than the casters' sphere and a camera
    // exists to place it. The area then starts at the camera and reaches two radii ahead: a
    // distance of 15 covers from 0 to 30 units along its forward.
    if (sun->shadowDistance > 0.0f && sun->shadowDistance < reach && viewer) {
      radius = sun->shadowDistance;
      center = viewer->Object().Position() + viewer->Object().Forward() * radius;
    }
    const Vec3 dir = lightDirection;
    // lookAt needs an up vector that is not parallel to the view direction, so a light shining
    // almost straight up or down uses FORWARD instead.
    const Vec3 up = std::abs(dir.y) > 0.99f ? FORWARD : UP;
    // Depth: from in front of every caster to behind every caster.
    const float along = std::abs(glm::dot(all.Center() - center, dir)) + reach;
    // With the area centred on the casters and a reach of 10, along is 10 and depth is 20: the eye
    // sits 20 back, the casters lie 10 to 30 away, and the range runs from 0 to 40. A shifted
    // centre adds its offset along the light.
    const float depth = along + radius;
    Mat4 view = glm::lookAtLH(center - dir * depth, center, up);
    // Whole texels: the map does not shimmer as the area follows the camera.
    const float texel = 2.0f * radius / static_cast<float>(shadowSize);
    // The world origin serves as the fixed point to align. With texels of 0.01 and the origin at
    // 0.034 in light space, it rounds to 0.03 and the view shifts by -0.004, so a texel covers the
    // same world positions while the area moves.
    const Vec4 origin = view * Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const Vec2 snap(std::round(origin.x / texel) * texel - origin.x, std::round(origin.y / texel) * texel - origin.y);
    view = glm::translate(Mat4(1.0f), Vec3(snap, 0.0f)) * view;
    const Mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, depth * 2.0f);
    depthRange = depth * 2.0f;
    lightViewProjection = proj * view;

    // Grouping by mesh must come before PushInstance, because the draw loop uses the position in
    // casters as the index into the instance buffer.
    std::sort(casters.begin(), casters.end(), [](const DrawItem* a, const DrawItem* b) { return a->gpu < b->gpu; });
    instanceData.clear();
    for (const DrawItem* c : casters) PushInstance(*c);
    UploadInstances();

    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap.fbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Both faces are drawn, so thin or open meshes cast a shadow whichever way they face the
    // light.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, more on steep slopes, so that lit
    // surfaces do not shadow themselves. It must be disabled after the pass, or scene depths would
    // shift too.
    glPolygonOffset(1.5f, 2.0f);
    shadow.Use();
    shadow.Set("uLightViewProjection", lightViewProjection);
    // Walks runs of the same mesh: i is the first caster of a run and j one past its last, so five
    // boxes followed by two spheres take two draws.
    for (std::size_t i = 0; i < casters.size();) {
      std::size_t j = i;
      while (j < casters.size() && casters[j]->gpu == casters[i]->gpu) ++j;
      glBindVertexArray(casters[i]->gpu->vao);
      BindInstances(i);
      const int before = stats->drawCalls;
      Draw(GL_TRIANGLES, casters[i]->gpu->indexCount, static_cast<GLsizei>(j - i), casters[i]->gpu->indexCount / 3);
      stats->shadowDrawCalls += stats->drawCalls - before;
      i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    // Set only once the map is complete; SceneForCamera and SetMaterial read it to decide whether
    // to bind and sample the map.
    shadowOn = true;
    shadowStrength = std::clamp(sun->shadowStrength, 0.0f, 1.0f);
    // The penumbra's width in scene units, as a radius in shadow-map coordinates.
    shadowSpread = std::max(sun->shadowSoftness, 0.0f) * 0.5f / (2.0f * radius);
    // The bias is given in scene units; the map's depth spans depthRange.
    shadowBias = std::max(sun->shadowBias, 0.0f) / depthRange;
    // Per unit of slope: the filter's radius plus a texel, in the map's depth.
    shadowSlopeBias = (std::max(sun->shadowSoftness, 0.0f) * 0.5f + texel) / depthRange;
    CheckErrors("shadow pass");
  }

  // Blending keeps the target's alpha opaque where it was (coverage adds up
  // as "over" does), so a window or a screenshot is never see-through.
  void SetMaterial(const Material& m, bool receiveShadows) {
    GLuint texture = white;
    float flip = 0.0f;
    // A render texture takes precedence over a picture. It is only looked up, not created, so one
    // without a current GPU target draws white.
    if (m.renderTexture) {
      auto it = targets.find(m.renderTexture.get());
      if (it != targets.end() && it->second.target.color && it->second.owner.lock() == m.renderTexture) {
        texture = it->second.target.color;
      }
    } else if (m.texture) {
      texture = TextureOf(m.texture);
      // Pictures store their top row first while GL's own images start at the bottom, so pictures
      // are flipped and render textures are not. The white fallback needs no flip.
      flip = texture == white ? 0.0f : 1.0f;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    surface.Set("uBaseColor", m.baseColor.ToVec4());
    surface.Set("uEmissive", Vec3(m.emissive.r, m.emissive.g, m.emissive.b));
    surface.Set("uTextureTransform", Vec4(m.textureScale, m.textureOffset));
    surface.Set("uFlipV", flip);
    surface.Set("uSpecular", std::clamp(m.specular, 0.0f, 1.0f));
    surface.Set("uShininess", std::max(m.shininess, 1.0f));
    surface.Set("uLit", m.lit ? 1.0f : 0.0f);
    // Needs both a map drawn this frame and a renderer that accepts shadows, which is why
    // receiveShadows is part of the batching key.
    surface.Set("uShadowOn", shadowOn && receiveShadows ? 1.0f : 0.0f);
    // Both branches set the state, because the previous material may have left it either way.
    if (m.doubleSided) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
    }
    // Only the blend function is chosen here; the caller turns blending on or off. Over an opaque
    // pixel, a source alpha of 0.5 gives 0.5 + 1 * 0.5 = 1, and additive blending leaves the
    // stored alpha as it was.
    if (m.blend == BlendMode::Transparent) {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else if (m.blend == BlendMode::Additive) {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    }
  }

  void SceneForCamera(const Camera& cam, const std::vector<DrawItem>& items, const std::vector<TextMesh*>& texts,
                      const TextMeshLayout& layout) {
    const Mat4 viewProjection = cam.ViewProjection();
    const Vec3 eye = cam.Object().Position();
    const Vec3 forward = cam.Object().Forward();
    std::vector<const DrawItem*> opaque, transparent;
    for (const DrawItem& item : items) {
      // Layers are filtered per camera, so the item list can be shared by all of them.
      if (!cam.DrawsLayer(item.layer)) continue;
      (item.material->Transparent() ? transparent : opaque).push_back(&item);
    }
    // Puts equal mesh, material and shadow settings next to each other, as the run loop below
    // needs. The order is otherwise meaningless, which is fine for opaque surfaces since the depth
    // test settles visibility.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem* a, const DrawItem* b) {
      if (a->gpu != b->gpu) return a->gpu < b->gpu;
      if (a->material != b->material) return a->material < b->material;
      return a->receiveShadows < b->receiveShadows;
    });
    // Farthest first, measured along the camera's forward axis from each bounding box centre, so
    // nearer surfaces blend over farther ones. Ties keep the scene's order, which avoids flicker
    // between frames.
    std::stable_sort(transparent.begin(), transparent.end(), [&](const DrawItem* a, const DrawItem* b) {
      return glm::dot(a->center - eye, forward) > glm::dot(b->center - eye, forward);
    });
    // Both lists share one upload, opaque first, so transparent item k is instance opaque.size() +
    // k.
    instanceData.clear();
    for (const DrawItem* d : opaque) PushInstance(*d);
    for (const DrawItem* d : transparent) PushInstance(*d);
    if (!instanceData.empty()) UploadInstances();

    surface.Use();
    surface.Set("uViewProjection", viewProjection);
    surface.Set("uLightViewProjection", lightViewProjection);
    surface.Set("uCameraPosition", eye);
    surface.Set("uLightDirection", lightDirection);
    surface.Set("uLightColor", lightColor);
    surface.Set("uAmbient", ambient);
    surface.Set("uShadowStrength", shadowStrength);
    surface.Set("uShadowSpread", shadowSpread);
    surface.Set("uShadowBias", shadowBias);
    surface.Set("uShadowSlopeBias", shadowSlopeBias);
    // Samplers hold unit numbers, not texture names: SetMaterial binds surface textures on unit 0,
    // and the shadow map stays on unit 1 for the whole pass.
    surface.Set("uTexture", 0);
    surface.Set("uShadowMap", 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowOn ? shadowMap.depth : 0);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // see the winding rule in engine/render/mesh.hpp
    std::size_t i = 0;
    while (i < opaque.size()) {
      std::size_t j = i;
      // A batch ends as soon as one of the three keys differs, because SetMaterial's uniforms
      // apply to every instance in the draw.
      while (j < opaque.size() && opaque[j]->gpu == opaque[i]->gpu && opaque[j]->material == opaque[i]->material &&
             opaque[j]->receiveShadows == opaque[i]->receiveShadows) {
        ++j;
      }
      SetMaterial(*opaque[i]->material, opaque[i]->receiveShadows);
      glBindVertexArray(opaque[i]->gpu->vao);
      BindInstances(i);
      Draw(GL_TRIANGLES, opaque[i]->gpu->indexCount, static_cast<GLsizei>(j - i), opaque[i]->gpu->indexCount / 3);
      stats->instances += static_cast<int>(j - i);
      i = j;
    }
    glEnable(GL_BLEND);
    // Transparent surfaces are still tested against the opaque depth but do not write their own,
    // so they cannot hide blended surfaces or texts drawn after them.
    glDepthMask(GL_FALSE);
    // One draw per item: merging equal meshes here would break the back-to-front order.
    for (std::size_t k = 0; k < transparent.size(); ++k) {
      SetMaterial(*transparent[k]->material, transparent[k]->receiveShadows);
      glBindVertexArray(transparent[k]->gpu->vao);
      BindInstances(opaque.size() + k);
      Draw(GL_TRIANGLES, transparent[k]->gpu->indexCount, 1, transparent[k]->gpu->indexCount / 3);
      ++stats->instances;
    }
    glBindVertexArray(0);
    // Runs while depth writes are still off, which Texts relies on but does not set itself.
    Texts(cam, viewProjection, texts, layout);
    // Must be restored, since glClear skips the depth buffer while its mask is off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    CheckErrors("scene pass");
  }

  void Texts(const Camera& cam, const Mat4& viewProjection, const std::vector<TextMesh*>& texts,
             const TextMeshLayout& layout) {
    // Tested before the layout, so a scene without texts does not warn about a missing one.
    if (texts.empty()) return;
    if (!layout) {
      ReportOnce("text:nolayout", "3D texts are not drawn: no text layout was given", false);
      return;
    }
    // Texts are quads in their object's XY plane, blended, tested against depth but not written.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    overlay.Use();
    overlay.Set("uTexture", 0);
    for (TextMesh* t : texts) {
      if (t->text.empty() || !cam.DrawsLayer(t->Object().Layer())) continue;
      const TextMeshGlyphs glyphs = layout(*t);
      // Glyph rectangles come in the layout's own units; characterSize scales them before the
      // object's transform applies.
      const Mat4 model = t->Object().LocalToWorld() * glm::scale(Mat4(1.0f), Vec3(t->characterSize));
      overlay.Set("uTransform", viewProjection * model);
      // One draw per atlas page.
      for (std::size_t page = 0; page < glyphs.pages.size(); ++page) {
        overlayData.clear();
        for (const auto& q : glyphs.quads) {
          // Goes over all quads once per page, because each draw can bind only one atlas texture.
          // A quad whose page number is outside the list is not drawn.
          if (q.page != static_cast<int>(page)) continue;
          AddQuad(q.rect, q.uv, t->color, 0.0f);
        }
        if (overlayData.empty()) continue;
        DrawOverlayData(TextureOf(glyphs.pages[page]));
      }
    }
  }

  // Adds a quad's two triangles; corners bottom-left, bottom-right,
  // top-right, top-left; uv v runs down the picture.
  void AddQuad(const std::array<Vec2, 4>& p, Vec4 uv, Color c, float z, bool textured = true) {
    // uv holds left, top, right and bottom. For (0, 0, 1, 1) the bottom-left corner gets (0, 1),
    // because v grows downwards in the picture while y grows upwards on screen.
    const Vec2 uvs[4] = {Vec2(uv.x, uv.w), Vec2(uv.z, uv.w), Vec2(uv.z, uv.y), Vec2(uv.x, uv.y)};
    const float t = textured ? 1.0f : 0.0f;
    // Two triangles sharing the diagonal from corner 0 to corner 2: six vertices, or 60 floats,
    // per quad.
    for (int k : {0, 1, 2, 0, 2, 3}) {
      overlayData.insert(overlayData.end(), {p[k].x, p[k].y, z, uvs[k].x, uvs[k].y, c.r, c.g, c.b, c.a, t});
    }
  }
  void AddQuad(Vec4 rect, Vec4 uv, Color c, float z) {
    // rect is x, y, width and height; it is expanded to the corner order that the other overload
    // expects.
    AddQuad(std::array<Vec2, 4>{Vec2(rect.x, rect.y), Vec2(rect.x + rect.z, rect.y), Vec2(rect.x + rect.z, rect.y + rect.w),
             Vec2(rect.x, rect.y + rect.w)},
            uv, c, z);
  }
  void DrawOverlayData(GLuint texture) {
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlayData.size() * sizeof(float)), overlayData.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // 120 floats make 12 vertices, so two quads and four triangles. The caller clears overlayData
    // before gathering the next batch.
    const auto vertices = static_cast<GLsizei>(overlayData.size() / OVERLAY_FLOATS);
    glDrawArrays(GL_TRIANGLES, 0, vertices);
    ++stats->drawCalls;
    stats->triangles += vertices / 3;
    glBindVertexArray(0);
  }

  void Overlay(ScreenOverlay& screenOverlay, IVec2 screen, GLuint framebuffer) {
    // Collect has to run before Quads is read, so that the list belongs to this frame.
    screenOverlay.Collect();
    const auto& quads = screenOverlay.Quads();
    if (quads.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    overlay.Use();
    overlay.Set("uTexture", 0);
    // One unit is one pixel with the origin at the bottom left, so quad corners can be given in
    // screen pixels.
    overlay.Set("uTransform", glm::ortho(0.0f, static_cast<float>(screen.x), 0.0f, static_cast<float>(screen.y), -1.0f, 1.0f));
    // Neighbouring quads with the same picture share one draw; flat quads
    // join whichever draw is open.
    overlayData.clear();
    // The texture of the batch being gathered; 0 means that only flat quads have come so far.
    GLuint open = 0;
    auto flush = [&] {
      if (overlayData.empty()) return;
      const int before = stats->drawCalls;
      DrawOverlayData(open ? open : white);
      stats->overlayDrawCalls += stats->drawCalls - before;
      overlayData.clear();
    };
    for (const OverlayQuad& q : quads) {
      const bool textured = q.picture && q.picture->Valid();
      if (textured) {
        const GLuint texture = TextureOf(q.picture);
        // Must flush before the new quad is added. Pictures A, flat, A, B give two draws: the
        // first three quads together, then B. Quads are never reordered, since later ones cover
        // earlier ones.
        if (open && texture != open) flush();
        open = texture;
      } else if (q.picture) {
        TextureOf(q.picture);  // reports the bad picture once
      }
      AddQuad(q.corners, q.uv, q.color, 0.0f, textured);
    }
    flush();
    glDisable(GL_BLEND);
    CheckErrors("overlay");
  }

  Program* EffectProgram(const ImageEffectPtr& effect) {
    EffectGpu& g = effectPrograms[effect.get()];
    // A failed build is a hit as well and gives null, so a broken effect is compiled once and then
    // skipped until its source changes.
    if (g.owner.lock() == effect && g.source == effect->source) return g.program.get();
    g.owner = effect;
    g.source = effect->source;
    g.program = std::make_unique<Program>();
    std::string why;
    if (!g.program->Build(profile, "effect " + effect->name, shaders::FULLSCREEN_VERTEX,
                          std::string(shaders::EFFECT_PRELUDE) + effect->source + shaders::EFFECT_MAIN, &why)) {
      ReportOnce("effect:" + effect->name + effect->source, "image effect '" + effect->name + "' is skipped: " + why);
      g.program.reset();
    }
    return g.program.get();
  }

  // Runs `program` over `source` (and the depth) into the bound framebuffer.
  void RunEffect(Program& program, const ImageEffect* effect, const Camera& cam, GLuint source, GLuint depth, IVec2 size) {
    program.Use();
    program.Set("uSource", 0);
    program.Set("uDepth", 1);
    // The size of one pixel in uv units, for effects that read neighbours: 1 / 800 across a
    // picture 800 pixels wide.
    program.Set("uTexelSize", Vec2(1.0f / static_cast<float>(size.x), 1.0f / static_cast<float>(size.y)));
    program.Set("uClip", Vec2(cam.NearPlane(), cam.FarPlane()));
    program.Set("uOrthographic", cam.orthographic ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, depth);
    // Units 0 and 1 hold the source and the depth; the effect's own pictures and render textures
    // are numbered from 2 in the order of its lists.
    int unit = 2;
    if (effect) {
      for (const auto& [name, value] : effect->floats) program.Set(name, value);
      for (const auto& [name, value] : effect->vectors) program.Set(name, value);
      for (const auto& [name, picture] : effect->pictures) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, TextureOf(picture));
        program.Set(name, unit++);
      }
      for (const auto& [name, rt] : effect->renderTextures) {
        TargetGpu* g = EnsureRenderTexture(rt);
        // The uniform's name picks the attachment: uMirrorDepth would read the depth texture of
        // its render texture, and uMirror the colour.
        const bool wantsDepth = name.size() >= 5 && name.compare(name.size() - 5, 5, "Depth") == 0;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, g ? (wantsDepth ? g->target.depth : g->target.color) : white);
        program.Set(name, unit++);
      }
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(emptyVao);
    // One triangle covers the whole viewport; no vertex data is supplied, so the shader must make
    // its corners from the vertex number.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats->drawCalls;
    ++stats->triangles;
    glBindVertexArray(0);
  }

  void DrawCamera(Camera& cam, const std::vector<DrawItem>& items, const std::vector<TextMesh*>& texts,
                  const TextMeshLayout& layout, GLuint windowFramebuffer) {
    const Vec4 r = cam.PixelRect();
    const IVec2 origin(static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)));
    // Rounds both edges and subtracts, instead of rounding the width, so adjoining viewports
    // neither overlap nor leave a gap. On 801 pixels split in half, the left one covers 0 to 401
    // and the right one the remaining 400.
    const IVec2 size(static_cast<int>(std::lround(r.x + r.z)) - origin.x, static_cast<int>(std::lround(r.y + r.w)) - origin.y);
    if (size.x <= 0 || size.y <= 0) return;
    GLuint finalFramebuffer = windowFramebuffer;
    TargetGpu* rt = nullptr;
    if (cam.target) {
      rt = EnsureRenderTexture(cam.target);
      // Without its target the camera is skipped; drawing on would put its picture in the window.
      if (!rt) return;
      finalFramebuffer = rt->target.fbo;
      rt->drawn = true;
    }
    std::vector<ImageEffectPtr> effects;
    for (const auto& e : cam.effects)
      if (e && e->enabled) effects.push_back(e);
    // Effects need the picture as a texture, and depthTexture needs the depth as one, which the
    // final framebuffer does not offer here.
    const bool offscreen = !effects.empty() || cam.depthTexture;
    if (offscreen) {
      if (!MakeTarget(cameraBuffer, size.x, size.y, true, true, false, "camera buffer")) return;
      glBindFramebuffer(GL_FRAMEBUFFER, cameraBuffer.fbo);
      glViewport(0, 0, size.x, size.y);
      glDisable(GL_SCISSOR_TEST);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, finalFramebuffer);
      glViewport(origin.x, origin.y, size.x, size.y);
      // The viewport does not limit glClear, so the scissor box keeps a split-screen camera from
      // wiping its neighbours. It is turned off again once the clear is done.
      glScissor(origin.x, origin.y, size.x, size.y);
      glEnable(GL_SCISSOR_TEST);
    }
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Offscreen cameras are cleared fully whatever their clear mode, because the shared buffer
    // still holds an earlier camera's picture.
    if (cam.clearMode == ClearMode::Color || offscreen) {
      const Color c = cam.clearColor;
      glClearColor(c.r, c.g, c.b, c.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clearMode == ClearMode::DepthOnly) {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    SceneForCamera(cam, items, texts, layout);
    if (!offscreen) return;

    // Image effects: camera buffer -> swap buffers -> the final target.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    GLuint source = cameraBuffer.color;
    std::vector<std::pair<Program*, const ImageEffect*>> passes;
    for (const auto& e : effects)
      if (Program* p = EffectProgram(e)) passes.push_back({p, e.get()});
    // Reached when only depthTexture asked for the buffer or when every effect failed to build;
    // the picture still has to be copied to its target.
    if (passes.empty()) passes.push_back({&copy, nullptr});
    for (std::size_t k = 0; k < passes.size(); ++k) {
      const bool last = k + 1 == passes.size();
      if (last) {
        glBindFramebuffer(GL_FRAMEBUFFER, finalFramebuffer);
        glViewport(origin.x, origin.y, size.x, size.y);
      } else {
        // The two buffers alternate, so a pass never reads the texture it writes. Three effects go
        // from the camera buffer to swap[0], then to swap[1], then to the final target.
        Target& out = swap[k % 2];
        if (!MakeTarget(out, size.x, size.y, true, false, false, "effect buffer")) return;
        glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
        glViewport(0, 0, size.x, size.y);
      }
      // The depth stays that of the scene for every pass, while the source moves along the chain.
      RunEffect(*passes[k].first, passes[k].second, cam, source, cameraBuffer.depth, size);
      if (!last) source = swap[k % 2].color;
    }
    CheckErrors("image effects");
  }
};

Renderer::Renderer(Context& context) : context_(context), impl_(std::make_unique<Impl>(context)) {}

Renderer::~Renderer() {
  // The hook's function holds this pointer, so it must not outlive the renderer.
  if (hookId_) context_.RemoveHook(hookId_);
  // No GL here: the context may be gone. Shutdown releases the GL objects.
}

// Takes effect at the next shadow pass, where MakeTarget sees the new size and rebuilds the map.
void Renderer::SetShadowMapSize(int size) { impl_->shadowSize = std::clamp(size, 64, 8192); }

bool Renderer::Init(GlProfile profile) {
  if (ready_) return true;
  Log& log = context_.GetLog();
  // glGetString returns null without a current context, which makes it a usable test before any
  // object is created.
  const GLubyte* version = glGetString(GL_VERSION);
  if (!version) {
    log.Error("renderer: no current OpenGL context (glGetString(GL_VERSION) gave nothing)");
    return false;
  }
  const GLubyte* vendor = glGetString(GL_RENDERER);
  profile_ = profile;
  Impl& d = *impl_;
  d.profile = profile;
  std::string why;
  struct Build {
    Program* program;
    const char* name;
    const char* vertex;
    // A std::string, unlike the names beside it, because the copy program's source is joined from
    // three parts and needs an owner until it is built.
    std::string fragment;
  };
  const Build builds[] = {
      {&d.surface, "surface", shaders::SURFACE_VERTEX, shaders::SURFACE_FRAGMENT},
      {&d.shadow, "shadow", shaders::SHADOW_VERTEX, shaders::SHADOW_FRAGMENT},
      {&d.overlay, "overlay", shaders::OVERLAY_VERTEX, shaders::OVERLAY_FRAGMENT},
      {&d.copy, "copy", shaders::FULLSCREEN_VERTEX,
       std::string(shaders::EFFECT_PRELUDE) + shaders::COPY_EFFECT + shaders::EFFECT_MAIN},
  };
  for (const Build& b : builds) {
    if (!b.program->Build(profile, b.name, b.vertex, b.fragment, &why)) {
      log.Error("renderer: ", why);
      // Releases the programs already built. ready_ is still false at this point, so Shutdown
      // recognises them by their valid ids.
      Shutdown();
      return false;
    }
  }
  glGenTextures(1, &d.white);
  glBindTexture(GL_TEXTURE_2D, d.white);
  const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenBuffers(1, &d.instanceBuffer);
  glGenVertexArrays(1, &d.emptyVao);
  glGenVertexArrays(1, &d.overlayVao);
  glGenBuffers(1, &d.overlayBuffer);
  glBindVertexArray(d.overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, d.overlayBuffer);
  const GLsizei stride = OVERLAY_FLOATS * sizeof(float);
  glEnableVertexAttribArray(0);
  // Offsets follow OVERLAY_FLOATS: position at float 0, uv at 3, colour at 5 and the textured flag
  // at 9.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(9 * sizeof(float)));
  glBindVertexArray(0);
  d.CheckErrors("start-up");
  ready_ = true;
  // Added only after everything is built, so no frame runs against half-made resources, and only
  // once.
  if (!hookId_) hookId_ = context_.AddHook(FrameHook::Render, [this] { RenderFrame(); });
#if SOBREMESA_RENDER_UI
  context_.GetService<UiDrawing>();  // the interface and 3D texts, with the fonts
#endif
  log.Info("renderer: ", reinterpret_cast<const char*>(version), " on ", vendor ? reinterpret_cast<const char*>(vendor) : "?",
           profile == GlProfile::Es30 ? " (ES 3.0 shaders)" : " (3.3 core shaders)");
  return true;
}

void Renderer::Shutdown() {
  if (hookId_) {
    context_.RemoveHook(hookId_);
    hookId_ = 0;
  }
  Impl& d = *impl_;
  // Looks at the programs as well as ready_, so a failed Init is tidied up too, while a renderer
  // that never touched GL makes no GL calls here.
  const bool hadGl = ready_ || d.surface.Valid() || d.shadow.Valid() || d.overlay.Valid() || d.copy.Valid();
  ready_ = false;
  if (!hadGl) return;
  for (auto& [mesh, g] : d.meshes) Impl::ReleaseMesh(g);
  d.meshes.clear();
  for (auto& [picture, g] : d.textures)
    if (g.texture) glDeleteTextures(1, &g.texture);
  d.textures.clear();
  for (auto& [rt, g] : d.targets) Impl::DeleteTarget(g.target);
  d.targets.clear();
  for (auto& [effect, g] : d.effectPrograms)
    if (g.program) g.program->Release();
  d.effectPrograms.clear();
  Impl::DeleteTarget(d.shadowMap);
  Impl::DeleteTarget(d.cameraBuffer);
  Impl::DeleteTarget(d.swap[0]);
  Impl::DeleteTarget(d.swap[1]);
  d.surface.Release();
  d.shadow.Release();
  d.overlay.Release();
  d.copy.Release();
  if (d.white) glDeleteTextures(1, &d.white);
  if (d.instanceBuffer) glDeleteBuffers(1, &d.instanceBuffer);
  if (d.overlayBuffer) glDeleteBuffers(1, &d.overlayBuffer);
  if (d.overlayVao) glDeleteVertexArrays(1, &d.overlayVao);
  if (d.emptyVao) glDeleteVertexArrays(1, &d.emptyVao);
  // Zeroing the names lets Shutdown be called twice and Init start again afterwards.
  d.white = d.instanceBuffer = d.overlayBuffer = d.overlayVao = d.emptyVao = 0;
}

void Renderer::RenderFrame() {
  // Reset even when not ready, so the statistics never show an older frame.
  stats_ = FrameStats{};
  if (!ready_) return;
  Impl& d = *impl_;
  d.stats = &stats_;
  const Vec2 screenSize = context_.ScreenSize();
  const IVec2 screen(std::max(1, static_cast<int>(screenSize.x)), std::max(1, static_cast<int>(screenSize.y)));
  // Must come before any DrawItem is made, since it erases map entries that the items would point
  // to.
  d.Prune();

  RenderScene& scene = context_.GetService<RenderScene>();
  std::vector<DrawItem> items;
  items.reserve(scene.MeshRenderers().size());
  for (MeshRenderer* r : scene.MeshRenderers()) {
    if (!r->mesh) continue;
    MeshGpu* gpu = d.EnsureMesh(r->mesh);
    // Skips meshes that failed validation; the rest of the scene is still drawn.
    if (!gpu) continue;
    const Material* material = r->material ? r->material.get() : &DefaultMaterial();
    const Mat4 model = r->Object().LocalToWorld();
    items.push_back(DrawItem{gpu, r->mesh.get(), material, model, r->tint.ToVec4(),
                             Vec3(model * Vec4(r->mesh->GetBounds().Center(), 1.0f)), r->Object().Layer(), r->castShadows,
                             r->receiveShadows});
  }
  const DirectionalLight* sun = scene.SunLight();
  d.ambient = Vec3(scene.ambient.r, scene.ambient.g, scene.ambient.b);
  if (sun) {
    d.lightDirection = sun->Direction();
    // A negative intensity counts as none, so a light cannot darken the scene.
    d.lightColor = Vec3(sun->color.r, sun->color.g, sun->color.b) * std::max(sun->intensity, 0.0f);
  } else {
    // Without a sun the direction still has unit length for the shaders, and a black colour leaves
    // only the ambient light.
    d.lightDirection = Vec3(0.0f, -1.0f, 0.0f);
    d.lightColor = Vec3(0.0f);
  }
  // Runs once per frame, before the cameras, and they all share its map. The main camera places a
  // limited shadow area; without one the first camera in the scene does.
  d.ShadowPass(items, sun, scene.MainCamera() ? scene.MainCamera() : (scene.Cameras().empty() ? nullptr : scene.Cameras().front()));

  const std::vector<Camera*> cameras = scene.CamerasInDrawOrder();
  glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
  glViewport(0, 0, screen.x, screen.y);
  // With no camera nothing else would clear the window, and the overlay would pile up on old
  // frames.
  if (cameras.empty()) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* cam : cameras) {
    d.DrawCamera(*cam, items, scene.TextMeshes(), scene.textLayout, targetFramebuffer_);
    ++stats_.cameras;
  }
  // Drawn after all the cameras and over the whole screen, so it is not cut to a viewport or
  // touched by image effects.
  if (ScreenOverlay* overlay = context_.FindService<ScreenOverlay>()) d.Overlay(*overlay, screen, targetFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
  d.CheckErrors("frame");
  d.stats = nullptr;
}

namespace {
// Reads whichever framebuffer is bound, so the caller binds it first. An invalid size returns
// early, before any pixels are read.
Picture ReadBound(int width, int height, const std::string& name) {
  Picture shot(name, width, height);
  if (!shot.Valid()) return shot;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> rows(shot.pixels.size());
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const std::size_t stride = static_cast<std::size_t>(width) * 4u;
  for (int y = 0; y < height; ++y) {  // GL's rows run bottom to top
    // For a height of 3, row 0 of the picture comes from GL's row 2 and row 2 from GL's row 0,
    // giving the top-first order that pictures use.
    std::memcpy(&shot.pixels[static_cast<std::size_t>(y) * stride],
                &rows[static_cast<std::size_t>(height - 1 - y) * stride], stride);
  }
  return shot;
}
}  // namespace

Picture Renderer::ReadPixels() {
  if (!ready_) return Picture{};
  const Vec2 s = context_.ScreenSize();
  // When this is the window, call it before the swap: the back buffer's contents are undefined
  // afterwards.
  glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
  Picture shot = ReadBound(std::max(1, static_cast<int>(s.x)), std::max(1, static_cast<int>(s.y)), "screenshot");
  impl_->CheckErrors("reading pixels");
  return shot;
}

Picture Renderer::ReadRenderTexture(const RenderTexture& texture) {
  if (!ready_) return Picture{};
  auto it = impl_->targets.find(&texture);
  // Gives an empty picture if no camera has drawn into the texture since its target was built,
  // rather than a transparent black one.
  if (it == impl_->targets.end() || !it->second.target.fbo || !it->second.drawn) return Picture{};
  glBindFramebuffer(GL_FRAMEBUFFER, it->second.target.fbo);
  Picture shot = ReadBound(it->second.target.width, it->second.target.height, texture.Name());
  // Puts the renderer's own target back, so later drawing does not land in the texture.
  glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
  impl_->CheckErrors("reading a render texture");
  return shot;
}

}  // namespace engine::gl
