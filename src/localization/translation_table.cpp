#include "localization/translation_table.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace sobremesa::localization {
namespace {

constexpr char ROW_SEPARATOR = '\n';
constexpr char CELL_SEPARATOR = '\t';

// The forms a line break may take in the file, in the order a scene text's
// line breaks are tried.
constexpr std::array<std::string_view, 4> KEY_LINE_BREAKS = {"*_*", "*_* ", " *_*", " *_* "};

// The same forms in the order they are turned back into line feeds in a
// translation: the widest first, so that no space next to a marker is left over.
constexpr std::array<std::string_view, 4> VALUE_LINE_BREAKS = {" *_* ", " *_*", "*_* ", "*_*"};

// Plain replace-all: occurrences are found left to right without overlap, and
// the replacement text is never searched again.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    std::size_t position = 0;
    for (std::size_t hit = text.find(from); hit != std::string_view::npos;
         hit = text.find(from, position)) {
        result.append(text.substr(position, hit - position));
        result.append(to);
        position = hit + from.size();
    }
    result.append(text.substr(position));
    return result;
}

// A scene text as it is looked up: without carriage returns, and without the
// spaces on either side of its line breaks.
std::string NormalizeSceneText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(result), [](char c) { return c != '\r'; });
    result = ReplaceAll(result, " \n ", "\n");
    result = ReplaceAll(result, " \n", "\n");
    result = ReplaceAll(result, "\n ", "\n");
    return result;
}

std::string RestoreLineBreaks(std::string_view value) {
    std::string result(value);
    if (value.find("*_*") == std::string_view::npos) {
        return result;
    }
    for (std::string_view marker : VALUE_LINE_BREAKS) {
        result = ReplaceAll(result, marker, "\n");
    }
    return result;
}

void AddEntry(LanguageTable& table, std::string_view key, std::string_view value) {
    if (table.find(key) == table.end()) {
        table.emplace(std::string(key), std::string(value));
    }
}

// Adds the entries of one row (already without its line feed).
void AddRow(std::array<LanguageTable, COLUMN_COUNT>& tables, std::string_view row) {
    const std::string_view key = row.substr(0, row.find(CELL_SEPARATOR));
    std::size_t cellStart = 0;
    for (std::size_t column = 0; column < COLUMN_COUNT; ++column) {
        const std::size_t cellEnd = row.find(CELL_SEPARATOR, cellStart);
        AddEntry(tables[column], key, row.substr(cellStart, cellEnd - cellStart));
        if (cellEnd == std::string_view::npos) {
            return;
        }
        cellStart = cellEnd + 1;
    }
}

TranslationTable::TableMap Register(std::array<LanguageTable, COLUMN_COUNT>&& tables) {
    TranslationTable::TableMap byName;
    for (std::size_t column = 0; column < COLUMN_COUNT; ++column) {
        byName.emplace(std::string(COLUMN_NAMES[column]), std::move(tables[column]));
    }
    return byName;
}

// NormalizeLenguage without a copy: the view is one of SUPPORTED_LANGUAGES.
std::string_view SupportedName(std::string_view localLanguage) {
    if (localLanguage == "Chinese") {
        localLanguage = "ChineseSimplified";
    }
    const auto found = std::find(SUPPORTED_LANGUAGES.begin(), SUPPORTED_LANGUAGES.end(), localLanguage);
    return found != SUPPORTED_LANGUAGES.end() ? *found : DEFAULT_LANGUAGE;
}

}  // namespace

std::string NormalizeLenguage(std::string_view localLanguage) {
    return std::string(SupportedName(localLanguage));
}

TranslationTable TranslationTable::Parse(std::string_view csv) {
    std::array<LanguageTable, COLUMN_COUNT> tables;
    std::size_t rowStart = 0;
    while (true) {
        const std::size_t rowEnd = csv.find(ROW_SEPARATOR, rowStart);
        AddRow(tables, csv.substr(rowStart, rowEnd == std::string_view::npos ? rowEnd : rowEnd - rowStart));
        if (rowEnd == std::string_view::npos) {
            break;
        }
        rowStart = rowEnd + 1;
    }
    TranslationTable result;
    result.mHasTable = Register(std::move(tables));
    result.mReady = true;
    return result;
}

TranslationTable TranslationTable::WithoutEntries() {
    TranslationTable result;
    result.mHasTable = Register({});
    result.mReady = true;
    return result;
}

const LanguageTable* TranslationTable::FindTable(std::string_view language) const {
    const auto found = mHasTable.find(language);
    return found == mHasTable.end() ? nullptr : &found->second;
}

std::optional<std::string_view> TranslationTable::Lookup(std::string_view language,
                                                         std::string_view key) const {
    const LanguageTable* table = FindTable(language);
    if (table == nullptr) {
        return std::nullopt;
    }
    const auto found = table->find(key);
    if (found == table->end()) {
        return std::nullopt;
    }
    return std::string_view(found->second);
}

std::optional<std::string> TranslationTable::Localize(std::optional<std::string_view> text,
                                                      std::string_view currentLanguage) const {
    if (!text.has_value() || !mReady) {
        return std::nullopt;
    }
    const LanguageTable* table = FindTable(SupportedName(currentLanguage));
    if (table == nullptr) {
        return std::string(*text);
    }
    if (text->find_first_of("\r\n") == std::string_view::npos) {
        // Nothing to normalise and a single candidate: the text itself.
        const auto found = table->find(*text);
        if (found != table->end()) {
            return RestoreLineBreaks(found->second);
        }
        return std::string(*text);
    }
    const std::string normalized = NormalizeSceneText(*text);
    const bool hasLineBreak = normalized.find('\n') != std::string::npos;
    for (std::string_view lineBreak : KEY_LINE_BREAKS) {
        const auto found = table->find(ReplaceAll(normalized, "\n", lineBreak));
        if (found != table->end()) {
            return RestoreLineBreaks(found->second);
        }
        if (!hasLineBreak) {
            break;  // the other candidates are the same text
        }
    }
    return std::string(*text);
}

}  // namespace sobremesa::localization
