#pragma once
// Screenshots: the pixels of the default framebuffer and PNG files.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/picture.hpp"

namespace engine::sdl {

// Reads the bound read buffer of the default framebuffer (the back buffer
// before the swap) with the GL context current; rows top to bottom. Alpha is
// set opaque: a window has no use for it and PNG viewers would show holes.
Picture ReadFramebuffer(IVec2 size);

// Writes a picture as PNG (its folder must exist). False with the reason in
// `error` when the picture is invalid or the file cannot be written.
bool WritePng(const Picture& picture, const std::filesystem::path& file, std::string* error);

// Reads a PNG back (tests check screenshots with it); none with the reason in `error`.
std::optional<Picture> ReadPng(const std::filesystem::path& file, std::string* error);

}  // namespace engine::sdl
