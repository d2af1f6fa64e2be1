/*
 * Moves pictures between the OpenGL framebuffer, memory and PNG files, with four bytes per pixel
 * throughout. ReadFramebuffer yields a top-down Picture that WritePng can store as it is, and
 * ReadPng brings a file back into the same form. Failures in the file functions come back through
 * the return value, with the text written only if `error` is not null.
 */
#include "engine/platform/sdl/screenshot.hpp"

#include <epoxy/gl.h>

#include <cstring>

// Both implementations are kept private to this file so that another file of
// the program may compile its own copy without clashing symbols.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace engine::sdl {

Picture ReadFramebuffer(IVec2 size) {
  Picture picture("screenshot", size.x, size.y);
  if (!picture.Valid()) return picture;
  const int w = picture.width, h = picture.height;
  std::vector<std::uint8_t> bottomUp(picture.pixels.size());
  // Rows are packed without padding, as the row arithmetic below expects. The setting stays in the
  // GL context afterwards.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const std::size_t row = static_cast<std::size_t>(w) * 4u;
  // OpenGL delivers the bottom row first. With h = 3, output row 0 is copied from row 2, row 1
  // from row 1 and row 2 from row 0.
  for (int y = 0; y < h; ++y) {
    std::memcpy(picture.pixels.data() + static_cast<std::size_t>(y) * row,
                bottomUp.data() + static_cast<std::size_t>(h - 1 - y) * row, row);
  }
  for (std::size_t i = 3; i < picture.pixels.size(); i += 4) picture.pixels[i] = 255;
  return picture;
}

bool WritePng(const Picture& picture, const std::filesystem::path& file, std::string* error) {
  if (!picture.Valid()) {
    if (error) *error = "the picture is empty or malformed";
    return false;
  }
  const std::string name = file.string();
  if (!stbi_write_png(name.c_str(), picture.width, picture.height, 4, picture.pixels.data(), picture.width * 4)) {
    if (error) *error = "cannot write '" + name + "'";
    return false;
  }
  return true;
}

std::optional<Picture> ReadPng(const std::filesystem::path& file, std::string* error) {
  int w = 0, h = 0, channels = 0;
  const std::string name = file.string();
  // The final 4 makes stb expand any PNG to RGBA, so the size computed below holds whatever
  // `channels` reports.
  unsigned char* data = stbi_load(name.c_str(), &w, &h, &channels, 4);
  if (!data) {
    if (error) *error = "cannot read '" + name + "': " + (stbi_failure_reason() ? stbi_failure_reason() : "?");
    return std::nullopt;
  }
  // The pixels are copied because stb's buffer has to go back through stbi_image_free.
  std::vector<std::uint8_t> pixels(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
  stbi_image_free(data);
  return Picture::FromPixels(file.filename().string(), w, h, std::move(pixels), error);
}

}  // namespace engine::sdl
