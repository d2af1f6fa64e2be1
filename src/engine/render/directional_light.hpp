#pragma once
// A light from far away, shining along its object's forward (+Z), with an
// optional soft shadow.

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class DirectionalLight : public Component {
 public:
  Color color = Color::White();
  float intensity = 1.0f;
  bool castShadows = true;
  float shadowStrength = 0.8f;   // 0: no darkening, 1: only ambient in the shadow
  float shadowDistance = 0.0f;   // half the side of the shadowed area; 0: fitted to the casters
  float shadowSoftness = 0.02f;  // width of the shadow's soft edge, in scene units
  float shadowBias = 0.002f;     // depth offset against self-shadowing, in scene units

  // The direction the light travels (unit).
  Vec3 Direction() const;

  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace engine
