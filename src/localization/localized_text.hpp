#pragma once
// The components that bring scene texts (authored in English) into the
// current language. There is no change event: they compare the root's
// current language on every frame tick with the one they last applied.
//
//   localizeUIText    on a user-interface text: translates when enabled,
//                     again when the language changes or other code writes
//                     a new text
//   ChangeOnLenguage  on a user-interface image: the French logo for French,
//                     the English one for every other language

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/picture.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/ui_text.hpp"

namespace sobremesa::localization {

class localizeUIText : public engine::Component {
public:
    bool isLocalized = false;
    std::string id;    // the key: the English text captured from the element
    std::string last;  // the text this component last wrote
    std::string txt;   // the language in force when it last wrote
    bool debug = false;

    void OnCreated() override;
    void OnEnabled() override;
    void Tick() override;

private:
    void Write(engine::UiText& element, const std::string& text, const std::string& language);
    engine::Ref<engine::UiText> element_;  // the text on this object
};

class ChangeOnLenguage : public engine::Component {
public:
    engine::PicturePtr FrenchLogo;
    engine::PicturePtr EnglisgLogo;
    std::string lenguage;  // the language last applied

    void Tick() override;
};

}  // namespace sobremesa::localization
