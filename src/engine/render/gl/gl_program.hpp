#pragma once
// A linked GLSL program with its uniform locations looked up once by name.

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "engine/core/math.hpp"
#include "engine/render/gl/renderer.hpp"

namespace engine::gl {

class Program {
 public:
  Program() = default;
  ~Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Compiles and links; false with the compiler's words in `error`.
  bool Build(GlProfile profile, const std::string& name, const std::string& vertexBody, const std::string& fragmentBody,
             std::string* error);
  void Release();
  bool Valid() const { return id_ != 0; }
  GLuint Id() const { return id_; }
  void Use() const { glUseProgram(id_); }

  GLint Location(const std::string& name);
  void Set(const std::string& name, float v) { glUniform1f(Location(name), v); }
  void Set(const std::string& name, int v) { glUniform1i(Location(name), v); }
  void Set(const std::string& name, Vec2 v) { glUniform2f(Location(name), v.x, v.y); }
  void Set(const std::string& name, Vec3 v) { glUniform3f(Location(name), v.x, v.y, v.z); }
  void Set(const std::string& name, Vec4 v) { glUniform4f(Location(name), v.x, v.y, v.z, v.w); }
  void Set(const std::string& name, const Mat4& m) { glUniformMatrix4fv(Location(name), 1, GL_FALSE, &m[0][0]); }

  // The version line and default precisions of a profile.
  static std::string Header(GlProfile profile);

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locations_;
};

}  // namespace engine::gl
