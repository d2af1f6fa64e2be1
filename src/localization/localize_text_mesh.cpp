/*
 * Replaces the text of a 3D mesh on the same object with its translation, using the text itself as
 * the lookup key.
 */
#include "localization/localize_text_mesh.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/render/text_mesh.hpp"
#include "localization/localization_host.hpp"
#include "localization/translate.hpp"

namespace sobremesa::localization {

void localizeTextMesh::OnEnabled() {
    if (isLocalized) return;
    const LocalizationHost* host = LocalizationHost::Current();
    const Translate* table = host ? host->GetTranslate() : nullptr;
    engine::TextMesh* mesh = Object().Find<engine::TextMesh>();
    // Leaves `isLocalized` false, so the next enable tries again. Once it is true, the early
    // return keeps a translated text from being looked up as a key.
    if (!table || !mesh) return;
    if (std::optional<std::string> s = table->Localize(mesh->text)) {
        mesh->text = std::move(*s);
        isLocalized = true;
    }
}

}  // namespace sobremesa::localization
