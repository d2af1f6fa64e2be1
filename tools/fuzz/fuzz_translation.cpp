// Fuzz target: arbitrary bytes as a translation file, and as texts to localize.
//
// Besides surviving any input, it checks what must hold for every file: the
// key column maps each row's key to itself, a key without carriage returns is
// translated to its cell (or left as it is when the language has no cell), and
// Localize answers for every language once the table is ready.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "localization/translation_table.hpp"

namespace {

using sobremesa::localization::NormalizeLenguage;
using sobremesa::localization::TranslationTable;

// Column 2, the last column, column 7 through "Chinese", and two names that
// fall back to English.
constexpr std::string_view LANGUAGES[] = {"French", "Russian", "Chinese", "English_noRevision", "dutch"};

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_translation: check failed: %s\n", what);
        std::abort();
    }
}

void CheckRow(const TranslationTable& table, std::string_view row) {
    const std::string_view key = row.substr(0, row.find('\t'));
    Check(table.Lookup("English_noRevision", key) == key, "the key column maps a key to itself");
    if (key.find('\r') != std::string_view::npos) {
        return;  // Localize would look up the key without its carriage returns
    }
    for (std::string_view language : LANGUAGES) {
        const std::optional<std::string> text = table.Localize(key, language);
        Check(text.has_value(), "a ready table answers");
        const std::optional<std::string_view> cell = table.Lookup(NormalizeLenguage(language), key);
        if (!cell.has_value()) {
            Check(*text == key, "a text without an entry comes back unchanged");
        } else if (cell->find('*') == std::string_view::npos) {
            Check(*text == *cell, "a cell without markers is the translation");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const TranslationTable table = TranslationTable::Parse(input);
    Check(table.IsReady(), "a parsed table is ready");
    Check(table.Tables().size() == 13, "thirteen tables");

    std::size_t rowStart = 0;
    while (true) {
        const std::size_t rowEnd = input.find('\n', rowStart);
        CheckRow(table, input.substr(rowStart, rowEnd == std::string_view::npos ? rowEnd : rowEnd - rowStart));
        if (rowEnd == std::string_view::npos) {
            break;
        }
        rowStart = rowEnd + 1;
    }

    // The input as a scene text, against its own table and an unready one.
    Check(table.Localize(input, "French").has_value(), "a ready table answers");
    Check(table.Localize(input, input).has_value(), "a ready table answers");
    Check(!TranslationTable().Localize(input, "French").has_value(), "an unready table answers nothing");
    Check(!table.Localize(std::nullopt, "English").has_value(), "no text, no answer");

    const std::string language = NormalizeLenguage(input);
    Check(table.FindTable(language) != nullptr, "a normalised name has a table");
    Check(language != "English_noRevision", "the key column is never chosen");
    return 0;
}
