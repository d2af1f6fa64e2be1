#pragma once
// Pictures: RGBA pixels with 8 bits a channel, shared read-only between
// whoever shows them (user-interface images, materials, registries).
//
// Rows run from the top of the picture to the bottom, as in image files;
// pixel (x, y) starts at byte ((y * width) + x) * 4. A picture is not changed
// once it is shared: renderers may cache what they make of it by its address.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/color.hpp"

namespace engine {

struct Picture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  // The largest side accepted, in pixels.
  static constexpr int MAX_SIDE = 16384;

  Picture() = default;
  // A transparent black picture of the given sides (clamped to 0 ... MAX_SIDE).
  Picture(std::string pictureName, int w, int h)
      : name(std::move(pictureName)),
        width(w > 0 ? (w < MAX_SIDE ? w : MAX_SIDE) : 0),
        height(h > 0 ? (h < MAX_SIDE ? h : MAX_SIDE) : 0),
        pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u, 0) {}

  // Both sides in 1 ... MAX_SIDE and exactly width * height * 4 bytes.
  bool Valid() const {
    return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE &&
           pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
  }
  // Width over height; 0 for an invalid picture.
  float Aspect() const { return Valid() ? static_cast<float>(width) / static_cast<float>(height) : 0.0f; }

  // The pixel at (x, y) (top-left origin); transparent black outside the picture.
  Color At(int x, int y) const {
    if (!Valid() || x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4u;
    return Color::FromBytes(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]);
  }

  // Writes the pixel at (x, y), channels clamped to 0 ... 1; ignored outside.
  void Set(int x, int y, Color color) {
    if (!Valid() || x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4u;
    const float channels[4] = {color.r, color.g, color.b, color.a};
    for (std::size_t k = 0; k < 4; ++k) {
      const float c = channels[k] >= 0.0f ? (channels[k] <= 1.0f ? channels[k] : 1.0f) : 0.0f;  // NaN gives 0
      pixels[i + k] = static_cast<std::uint8_t>(c * 255.0f + 0.5f);
    }
  }

  // A picture from its pixels; none, with the reason in `error`, when the
  // sides or the byte count do not fit.
  static std::optional<Picture> FromPixels(std::string name, int width, int height, std::vector<std::uint8_t> pixels,
                                           std::string* error = nullptr) {
    Picture p;
    p.name = std::move(name);
    p.width = width;
    p.height = height;
    p.pixels = std::move(pixels);
    if (p.Valid()) return p;
    if (error) {
      if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
        *error = "picture '" + p.name + "': sides " + std::to_string(width) + " x " + std::to_string(height) +
                 " are outside 1 ... " + std::to_string(MAX_SIDE);
      } else {
        *error = "picture '" + p.name + "': " + std::to_string(p.pixels.size()) + " bytes of pixels, " +
                 std::to_string(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u) +
                 " expected for " + std::to_string(width) + " x " + std::to_string(height) + " RGBA";
      }
    }
    return std::nullopt;
  }

  // A picture of one colour (channels clamped to 0 ... 1); sides below 1 become 1.
  static Picture Solid(std::string name, int width, int height, Color color) {
    Picture p;
    p.name = std::move(name);
    p.width = width < 1 ? 1 : (width > MAX_SIDE ? MAX_SIDE : width);
    p.height = height < 1 ? 1 : (height > MAX_SIDE ? MAX_SIDE : height);
    auto byte = [](float v) {
      const float c = v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;  // NaN gives 0
      return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
    };
    const std::uint8_t px[4] = {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
    p.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4u);
    for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = px[i % 4];
    return p;
  }
};

using PicturePtr = std::shared_ptr<const Picture>;

inline PicturePtr Share(Picture picture) { return std::make_shared<const Picture>(std::move(picture)); }

}  // namespace engine
