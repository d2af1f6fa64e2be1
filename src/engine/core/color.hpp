#pragma once
// Colours: red, green, blue and alpha as floats, 0 ... 1 for what is shown
// (values outside that range are kept; whoever draws clamps them).

#include <cmath>

#include "engine/core/math.hpp"

namespace engine {

struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
  explicit constexpr Color(Vec4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}

  constexpr Vec4 ToVec4() const { return Vec4(r, g, b, a); }
  // The same colour with another alpha.
  constexpr Color WithAlpha(float alpha) const { return Color(r, g, b, alpha); }
  bool Finite() const { return std::isfinite(r) && std::isfinite(g) && std::isfinite(b) && std::isfinite(a); }

  // Component-wise product: a tint applied to a colour.
  friend constexpr Color operator*(Color x, Color y) { return Color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
  friend constexpr bool operator==(const Color&, const Color&) = default;

  static constexpr Color White() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
  static constexpr Color Black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
  static constexpr Color Clear() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }
  // From 8-bit channels, as written in image files and colour pickers.
  static constexpr Color FromBytes(int red, int green, int blue, int alpha = 255) {
    return Color(static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                 static_cast<float>(blue) / 255.0f, static_cast<float>(alpha) / 255.0f);
  }
};

// Straight-line blend, t clamped to [0, 1].
inline Color Lerp(Color x, Color y, float t) {
  t = glm::clamp(t, 0.0f, 1.0f);
  return Color(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t);
}

}  // namespace engine
