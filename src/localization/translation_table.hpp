#pragma once

// The translation table: English scene texts to the twelve supported
// languages, read from the tab-separated translation file.
//
// File format (see docs/translations.md):
//   - rows end at a line feed; a carriage return before it stays part of the
//     row's last cell;
//   - cells are separated by tabs, with no quoting or escaping;
//   - thirteen columns fixed by position (COLUMN_NAMES); cells after the
//     thirteenth are ignored, and a shorter row only gives entries for the
//     columns it has;
//   - cell 0 is the key of the row in every column's table; when a key occurs
//     again, the first row wins, separately for each column;
//   - a header row is an ordinary row (its key is "English_noRevision");
//   - a line break inside a text is written "*_*", optionally with one space
//     before it, after it, or both.
//
// The parser accepts any bytes (binary data, invalid UTF-8, huge rows) and
// runs in time linear in the size of its input.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sobremesa::localization {

inline constexpr std::size_t COLUMN_COUNT = 13;

// The name under which each column's table is registered, in column order.
// Column 0 holds the keys (the English text exactly as written in the scenes).
inline constexpr std::array<std::string_view, COLUMN_COUNT> COLUMN_NAMES = {
    "English_noRevision", "English", "French",   "Italian", "Spanish", "German", "Portuguese",
    "ChineseSimplified",  "Korean",  "Japanese", "Turkish", "Polish",  "Russian",
};

// The languages a player can choose: the names of columns 1 to 12.
inline constexpr std::array<std::string_view, COLUMN_COUNT - 1> SUPPORTED_LANGUAGES = {
    "English", "French",   "Italian",  "Spanish", "German", "Portuguese",
    "ChineseSimplified", "Korean", "Japanese", "Turkish", "Polish", "Russian",
};

// The language every unsupported name falls back to.
inline constexpr std::string_view DEFAULT_LANGUAGE = "English";

// Maps a language name (a stored setting, or the device's system language as
// the platform spells it) to one of SUPPORTED_LANGUAGES: "Chinese" becomes
// "ChineseSimplified", a supported name stays as it is, and every other name
// (including "" and "English_noRevision") becomes "English". Names are
// compared exactly, case included.
std::string NormalizeLenguage(std::string_view localLanguage);

// Hashing that lets the tables be searched with a std::string_view without
// building a std::string first.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

// One language's table: key text -> text in that language.
using LanguageTable = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

class TranslationTable {
public:
    // Language name -> that language's table.
    using TableMap = std::unordered_map<std::string, LanguageTable, TextHash, std::equal_to<>>;

    // A table that is not ready: Localize answers nothing, Lookup finds nothing.
    TranslationTable() = default;

    // Reads the whole text of a translation file. Never fails: every input
    // gives a ready table (an empty text gives the single key "" in column 0).
    static TranslationTable Parse(std::string_view csv);

    // A ready table with all thirteen tables registered and empty, for when
    // the translation file cannot be read: every text stays untranslated.
    static TranslationTable WithoutEntries();

    // True once the table was filled (by Parse or WithoutEntries).
    bool IsReady() const { return mReady; }

    // The registered tables, keyed by the names of COLUMN_NAMES; empty when
    // the table is not ready.
    const TableMap& Tables() const { return mHasTable; }

    // The table registered under exactly `language`, or nullptr.
    const LanguageTable* FindTable(std::string_view language) const;

    // The raw cell stored for `key` under exactly `language` (no name
    // normalisation, markers left as written), or none. The view points into
    // this table and lives as long as it does.
    std::optional<std::string_view> Lookup(std::string_view language, std::string_view key) const;

    // `text` in `currentLanguage` (normalised with NormalizeLenguage):
    //   - none when `text` is none or the table is not ready;
    //   - the translation, with its line-break markers turned into line
    //     feeds, when the text's key is found;
    //   - otherwise `text` itself, unchanged.
    // Before the lookup the text loses its carriage returns and the spaces
    // next to its line breaks; each line break is then tried as "*_*",
    // "*_* ", " *_*" and " *_* ", in that order, the same form for all line
    // breaks of one try.
    std::optional<std::string> Localize(std::optional<std::string_view> text,
                                        std::string_view currentLanguage) const;

private:
    TableMap mHasTable;
    bool mReady = false;
};

}  // namespace sobremesa::localization
