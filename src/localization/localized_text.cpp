/*
 * Keeps interface texts and a logo image in step with the host's language by comparing remembered
 * values each tick. OnEnabled makes the first translation and captures the key; Tick then acts
 * only once that has succeeded, and both finish in Write, which records what was applied.
 */
#include "localization/localized_text.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "localization/localization_host.hpp"
#include "localization/translate.hpp"

namespace sobremesa::localization {

namespace {
std::optional<std::string> Localize(const LocalizationHost& host, const std::string& text) {
    const Translate* table = host.GetTranslate();
    return table ? table->Localize(text) : std::nullopt;
}
}  // namespace

void localizeUIText::OnCreated() { element_ = engine::Ref<engine::UiText>(Object().Find<engine::UiText>()); }

void localizeUIText::OnEnabled() {
    if (!element_) OnCreated();  // the text was added after this component
    const LocalizationHost* host = LocalizationHost::Current();
    engine::UiText* element = element_.Get();
    if (isLocalized || !host || !element) return;
    id = element->text;
    const std::optional<std::string> s = Localize(*host, id);
    if (debug) GetLog().Info("localized '", id, "' as '", s.value_or("(table not ready)"), "'");
    // Without a result nothing is written and `isLocalized` stays false, so the next enable tries
    // again.
    if (!s) return;
    Write(*element, *s, host->CurrentLanguage());
}

void localizeUIText::Tick() {
    const LocalizationHost* host = LocalizationHost::Current();
    engine::UiText* element = element_.Get();
    if (!isLocalized || !host || !element) return;
    const std::string& language = host->CurrentLanguage();
    if (txt == language && element->text == last) return;
    // A text other than the last one written came from elsewhere and becomes the new key. On a
    // mere language change the key stays: with `id` "Play" and "Jouer" on screen, the lookup still
    // uses "Play".
    if (element->text != last) id = element->text;
    const std::optional<std::string> s = Localize(*host, id);
    // `txt` and `last` are left as they were, so the next tick tries again.
    if (!s) return;
    Write(*element, *s, language);
}

void localizeUIText::Write(engine::UiText& element, const std::string& text, const std::string& language) {
    element.text = text;
    isLocalized = true;
    // Tick compares against both values, so they must be updated together with the element; a
    // stale `last` would make our own translation look like a new key.
    last = text;
    txt = language;
}

void ChangeOnLenguage::Tick() {
    const LocalizationHost* host = LocalizationHost::Current();
    // `lenguage` starts empty, so the first tick with a named language sets the picture.
    if (!host || lenguage == host->CurrentLanguage()) return;
    lenguage = host->CurrentLanguage();
    if (engine::UiImage* image = Object().Find<engine::UiImage>()) {
        image->picture = lenguage == "French" ? FrenchLogo : EnglisgLogo;
    }
}

}  // namespace sobremesa::localization
