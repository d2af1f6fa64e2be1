/*
 * Loads the translation file once and answers text lookups from the table built out of it.
 * Starting the component launches a routine that fills the table, or installs a ready table
 * without entries when the file cannot be had, and then raises isInit. Lookups before that point
 * give none.
 */
#include "localization/translate.hpp"

#include <utility>

#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "localization/localization_host.hpp"
#include "localization/text_file.hpp"

namespace sobremesa::localization {

std::optional<std::string> Translate::Localize(std::optional<std::string_view> mString) const {
    if (!mString || !isInit) return std::nullopt;
    // The language is asked for on each call, so nothing stored here needs refreshing when it
    // changes.
    const LocalizationHost* host = LocalizationHost::Current();
    static const std::string noLanguage;
    return table_.Localize(mString, host ? host->CurrentLanguage() : noLanguage);
}

std::string Translate::NormalizeLenguage(std::string_view localLanguage) {
    // The qualifier selects the free function; unqualified, the name would find this member and
    // recurse without end.
    return localization::NormalizeLenguage(localLanguage);
}

void Translate::OnStarted() {
    if (loadingBegun_) return;
    loadingBegun_ = true;
    Begin(Loading());
}

engine::Routine Translate::Loading() {
    Object().KeepAcrossScenes();
    const std::string folder = rawFileFolder.empty() ? Ctx().AssetFolder().string() : rawFileFolder;
    const std::string path = JoinRawFilePath(folder, TRANSLATION_FILE_NAME);
    if (IsUrl(path)) {
        // Raw files inside an application package would be fetched with a
        // web request; this build has none, so the texts stay in English.
        GetLog().Error("translation file '", path, "' is a URL and this build cannot fetch it: texts stay in English");
        table_ = TranslationTable::WithoutEntries();
    } else {
        TextFile file = ReadTextFile(path);
        if (file.text) {
            Fill(std::move(*file.text));
        } else {
            GetLog().Error("translation file unreadable (", file.error, "): texts stay in English");
            table_ = TranslationTable::WithoutEntries();
        }
    }
    // Raised after both branches have assigned table_, since Localize relies on it.
    isInit = true;
    // With no co_await in the body, this co_return is what makes the function a coroutine.
    co_return;
}

void Translate::Fill(std::string text) {
    mCSV = std::move(text);
    table_ = TranslationTable::Parse(mCSV);
}

}  // namespace sobremesa::localization
