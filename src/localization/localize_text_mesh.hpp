#pragma once
// localizeTextMesh: translates a 3D text once, the first time it is enabled
// with the table ready. A later language change shows on 3D texts only when
// their scene is loaded again.

#include "engine/core/component.hpp"

namespace sobremesa::localization {

class localizeTextMesh : public engine::Component {
public:
    bool isLocalized = false;

    void OnEnabled() override;
};

}  // namespace sobremesa::localization
