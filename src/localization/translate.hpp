#pragma once

// Translate: the translation table of a run, as a component on an object of
// the start-up scene that survives every scene change. It reads the
// translation file once, when it first starts, and answers Localize for the
// text components from then on.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "localization/translation_table.hpp"

namespace sobremesa::localization {

class Translate : public engine::Component {
public:
    // The whole text of the translation file as read ("" when it could not be).
    std::string mCSV;
    // True once the file has been read and every table filled; Localize
    // answers nothing before that. Also true when the file could not be
    // read: the table is then ready with no entries and every text stays in
    // English (the failure is in the log).
    bool isInit = false;

    // The folder of raw files; empty means the context's asset folder.
    std::string rawFileFolder;

    // `mString` in the current language of the application root (English
    // when there is none); none when `mString` is none or the table is not
    // ready yet. A text without an entry comes back unchanged.
    std::optional<std::string> Localize(std::optional<std::string_view> mString) const;

    // One of the twelve supported language names for `localLanguage`.
    static std::string NormalizeLenguage(std::string_view localLanguage);

    // The tables by language name (empty before loading).
    const TranslationTable::TableMap& mHasTable() const { return table_.Tables(); }
    const TranslationTable& Table() const { return table_; }

    void OnStarted() override;

private:
    engine::Routine Loading();
    void Fill(std::string text);

    TranslationTable table_;
    bool loadingBegun_ = false;
};

}  // namespace sobremesa::localization
