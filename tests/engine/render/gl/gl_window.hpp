#pragma once
// A hidden SDL window with an OpenGL context for tests that draw: it is made
// current on construction; `Available()` is false (with the reason) when no
// display or no context of the asked profile can be had, so tests skip.
// Drawing goes into an offscreen framebuffer of the asked size, so a hidden
// window never loses pixels to the window system.

#include <SDL.h>
#include <epoxy/gl.h>

#include <string>

#include "engine/render/gl/renderer.hpp"

namespace testing_gl {

class GlWindow {
 public:
  GlWindow(int width, int height, engine::gl::GlProfile profile = engine::gl::GlProfile::Core33)
      : width_(width), height_(height) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      reason_ = std::string("no display for an OpenGL window (") + SDL_GetError() + "); run under xvfb-run -a";
      return;
    }
    sdlUp_ = true;
    if (profile == engine::gl::GlProfile::Es30) {
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow("sobremesa test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
      reason_ = std::string("no OpenGL window: ") + SDL_GetError();
      return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      reason_ = std::string("no OpenGL context of the asked profile: ") + SDL_GetError();
      return;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // The drawing target: colour and depth of the asked size.
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(2, rbo_);
    glBindRenderbuffer(GL_RENDERBUFFER, rbo_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo_[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, rbo_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rbo_[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      reason_ = "the test framebuffer is incomplete";
      return;
    }
    available_ = true;
  }
  ~GlWindow() {
    if (context_) {
      if (fbo_) glDeleteFramebuffers(1, &fbo_);
      if (rbo_[0]) glDeleteRenderbuffers(2, rbo_);
      SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (sdlUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  bool Available() const { return available_; }
  const std::string& Reason() const { return reason_; }
  unsigned Framebuffer() const { return fbo_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_, height_;
  bool sdlUp_ = false;
  bool available_ = false;
  std::string reason_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GLuint fbo_ = 0;
  GLuint rbo_[2] = {0, 0};
};

}  // namespace testing_gl
