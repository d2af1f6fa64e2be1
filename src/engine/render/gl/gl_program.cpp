/*
 * Builds GLSL programs from a profile header plus shader bodies, and caches uniform locations by
 * name. Build compiles both stages, links them and takes over the program id only on success;
 * Release drops the id and the cached locations together, since locations belong to one linked
 * program. A GL context must be current for these GL calls.
 */
#include "engine/render/gl/gl_program.hpp"

#include <vector>

namespace engine::gl {

std::string Program::Header(GlProfile profile) {
  // The version line must come first in the source, so bodies must not bring their own. ES has no
  // default float precision in fragment shaders.
  if (profile == GlProfile::Es30) {
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
           "precision highp sampler2DShadow;\n";
  }
  return "#version 330 core\n";
}

namespace {

// Returns 0 on failure, with the shader already deleted and the driver's log in error.
GLuint Compile(GLenum kind, const std::string& source, std::string* error) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
  glDeleteShader(shader);
  return 0;
}

}  // namespace

bool Program::Build(GlProfile profile, const std::string& name, const std::string& vertexBody,
                    const std::string& fragmentBody, std::string* error) {
  Release();
  const std::string header = Header(profile);
  std::string why;
  GLuint vs = Compile(GL_VERTEX_SHADER, header + vertexBody, &why);
  // The fragment stage is skipped after a vertex failure, so why keeps the first message.
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, header + fragmentBody, &why) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (error) *error = "program '" + name + "': " + why;
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    if (error) *error = "program '" + name + "': link: " + log.data();
    glDeleteProgram(program);
    return false;
  }
  id_ = program;
  return true;
}

void Program::Release() {
  if (id_) glDeleteProgram(id_);
  id_ = 0;
  locations_.clear();
}

GLint Program::Location(const std::string& name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  const GLint location = glGetUniformLocation(id_, name.c_str());
  // A missing uniform is cached too, as -1, which the glUniform calls silently ignore.
  locations_.emplace(name, location);
  return location;
}

}  // namespace engine::gl
