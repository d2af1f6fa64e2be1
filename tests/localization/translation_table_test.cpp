// Reading the translation file into the thirteen per-language tables.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "localization/translation_table.hpp"
#include "localization/tsv.hpp"

namespace sobremesa::localization {
namespace {

using test::FullRow;
using test::Row;
using test::Rows;

// The column names in file order, written out here so that a renamed or
// reordered column is caught.
constexpr std::array<std::string_view, 13> FILE_COLUMNS = {
    "English_noRevision", "English", "French",   "Italian", "Spanish", "German", "Portuguese",
    "ChineseSimplified",  "Korean",  "Japanese", "Turkish", "Polish",  "Russian",
};

// FullRow puts "play-1" to "play-12" in columns 1 to 12, so a table filed under the wrong language
// shows which column it came from.
TEST(TranslationTableParse, RegistersOneTablePerColumnUnderItsLanguageName) {
    const TranslationTable table = TranslationTable::Parse(FullRow("Play", "play-"));

    ASSERT_TRUE(table.IsReady());
    EXPECT_EQ(table.Tables().size(), FILE_COLUMNS.size());
    EXPECT_EQ(table.Lookup("English_noRevision", "Play"), "Play");
    for (std::size_t column = 1; column < FILE_COLUMNS.size(); ++column) {
        SCOPED_TRACE(FILE_COLUMNS[column]);
        EXPECT_EQ(table.Lookup(FILE_COLUMNS[column], "Play"), "play-" + std::to_string(column));
    }
}

TEST(TranslationTableParse, KeyColumnMapsEveryKeyToItself) {
    const TranslationTable table = TranslationTable::Parse(
        Rows({Row({"Play", "Play!", "Jouer"}), Row({"Exit"}), Row({"Back", "Back"})}));

    // The single-cell row "Exit" shows that a key needs no translations to be registered.
    for (std::string_view key : {"Play", "Exit", "Back"}) {
        EXPECT_EQ(table.Lookup("English_noRevision", key), key);
    }
    EXPECT_EQ(table.Lookup("English", "Play"), "Play!");
}

// The parser does not need this row to name its tables, so the row is stored like a phrase:
// looking up "English_noRevision" in French gives "French".
TEST(TranslationTableParse, HeaderRowIsAnOrdinaryEntry) {
    std::string header;
    for (std::string_view name : FILE_COLUMNS) {
        // No tab goes before the first name, or column 0 would be empty and the names would shift
        // by one.
        header += header.empty() ? "" : "\t";
        header += name;
    }
    const TranslationTable table = TranslationTable::Parse(Rows({header, FullRow("Play", "p")}));

    for (std::string_view name : FILE_COLUMNS) {
        EXPECT_EQ(table.Lookup(name, "English_noRevision"), name);
    }
}

TEST(TranslationTableParse, ShortRowGivesEntriesOnlyForTheColumnsItHas) {
    const TranslationTable table =
        TranslationTable::Parse(Row({"Hello", "Hello", "Bonjour", "Ciao", "Hola"}));

    // The eight elements not listed start as nullopt, the expected answer for the columns from
    // German on.
    const std::array<std::optional<std::string_view>, 13> expected = {
        "Hello", "Hello", "Bonjour", "Ciao", "Hola",
    };
    for (std::size_t column = 0; column < FILE_COLUMNS.size(); ++column) {
        SCOPED_TRACE(FILE_COLUMNS[column]);
        EXPECT_EQ(table.Lookup(FILE_COLUMNS[column], "Hello"), expected[column]);
    }
}

TEST(TranslationTableParse, CellsAfterTheThirteenthAreIgnored) {
    // FullRow fills columns 0 to 12, so the two added cells are columns 13 and 14.
    const TranslationTable table =
        TranslationTable::Parse(FullRow("Play", "c") + "\textra-13\textra-14");

    EXPECT_EQ(table.Tables().size(), FILE_COLUMNS.size());
    EXPECT_EQ(table.Lookup("Russian", "Play"), "c12");
    // Looks through the stored values of all languages, in case an extra cell landed in some other
    // column.
    for (const auto& [language, entries] : table.Tables()) {
        for (const auto& [key, value] : entries) {
            EXPECT_EQ(value.find("extra"), std::string::npos) << language;
        }
    }
}

TEST(TranslationTableParse, FirstRowWinsSeparatelyForEachColumn) {
    // A later row only fills columns that no earlier row reached. English and French come from the
    // first row, Italian from the second because the first ends at B1, Spanish from the third, and
    // German has no cell in any of them.
    const TranslationTable table = TranslationTable::Parse(Rows({
        Row({"Hi", "A1", "B1"}),
        Row({"Hi", "A2", "B2", "C2"}),
        Row({"Hi", "A3", "B3", "C3", "D3"}),
    }));

    EXPECT_EQ(table.Lookup("English", "Hi"), "A1");
    EXPECT_EQ(table.Lookup("French", "Hi"), "B1");
    EXPECT_EQ(table.Lookup("Italian", "Hi"), "C2");
    EXPECT_EQ(table.Lookup("Spanish", "Hi"), "D3");
    EXPECT_EQ(table.Lookup("German", "Hi"), std::nullopt);
}

TEST(TranslationTableParse, EmptyRowGivesTheEmptyKeyInTheKeyColumnOnly) {
    // Three ways to get an empty row: empty text is one empty row, two line feeds in succession
    // enclose one, and a final line feed leaves one after it.
    for (const std::string& text : {std::string(""), Rows({Row({"a", "A"}), "", Row({"b", "B"})}),
                                    Row({"a", "A"}) + "\n"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        const TranslationTable table = TranslationTable::Parse(text);
        // An empty row still has one cell, the empty key, which maps to itself. The answer is
        // therefore an empty text, not nullopt.
        EXPECT_EQ(table.Lookup("English_noRevision", ""), "");
        for (std::size_t column = 1; column < FILE_COLUMNS.size(); ++column) {
            EXPECT_EQ(table.Lookup(FILE_COLUMNS[column], ""), std::nullopt) << FILE_COLUMNS[column];
        }
    }
}

// The first row fills only column 0 for the empty key, so the per-column rule lets the second row
// supply English.
TEST(TranslationTableParse, EmptyKeyOfAnEmptyRowLeavesLaterColumnsToARowStartingWithATab) {
    const TranslationTable table = TranslationTable::Parse(Rows({"", Row({"", "from-second-row"})}));

    EXPECT_EQ(table.Lookup("English_noRevision", ""), "");
    EXPECT_EQ(table.Lookup("English", ""), "from-second-row");
}

// A present but empty cell is told apart from an absent one: English gives "", while Italian, past
// the end of the row, gives nullopt.
TEST(TranslationTableParse, EmptyCellIsAnEntryWithAnEmptyText) {
    const TranslationTable table = TranslationTable::Parse(Row({"Key", "", "Clef"}));

    EXPECT_EQ(table.Lookup("English", "Key"), "");
    EXPECT_EQ(table.Lookup("French", "Key"), "Clef");
    EXPECT_EQ(table.Lookup("Italian", "Key"), std::nullopt);
}

// Rows split at the line feed alone, so with "\r\n" the last cell keeps the "\r". In a full row
// that is Russian, column 12, while Polish stays unchanged; in the three-cell row it is French.
TEST(TranslationTableParse, CarriageReturnStaysAtTheEndOfTheLastCellOfItsRow) {
    const TranslationTable table = TranslationTable::Parse(
        Rows({FullRow("Play", "p"), FullRow("Exit", "e"), Row({"Short", "Short", "Court"}), "Alone"},
             "\r\n") +
        "\r\n");

    EXPECT_EQ(table.Lookup("Russian", "Play"), "p12\r");
    EXPECT_EQ(table.Lookup("Polish", "Play"), "p11");
    EXPECT_EQ(table.Lookup("Russian", "Exit"), "e12\r");
    EXPECT_EQ(table.Lookup("English_noRevision", "Exit"), "Exit");
    EXPECT_EQ(table.Lookup("French", "Short"), "Court\r");
    // A row that is only a key keeps the carriage return in the key itself.
    EXPECT_EQ(table.Lookup("English_noRevision", "Alone\r"), "Alone\r");
    EXPECT_EQ(table.Lookup("English_noRevision", "Alone"), std::nullopt);
}

TEST(TranslationTableParse, OnlyLineFeedsSeparateRows) {
    const TranslationTable table = TranslationTable::Parse(Row({"one\rtwo", "uno\rdos"}));

    EXPECT_EQ(table.Lookup("English", "one\rtwo"), "uno\rdos");
    EXPECT_EQ(table.Lookup("English", "one"), std::nullopt);
}

TEST(TranslationTableParse, LineBreakMarkersAreStoredAsWritten) {
    const TranslationTable table = TranslationTable::Parse(Row({"Two*_*lines", "Two *_* lines"}));

    // Lookup works on the raw file text, so the key must contain the marker itself. Localize is
    // the call that takes and returns real line feeds.
    EXPECT_EQ(table.Lookup("English", "Two*_*lines"), "Two *_* lines");
    EXPECT_EQ(table.Lookup("English", "Two\nlines"), std::nullopt);
}

TEST(TranslationTableLookup, TakesTheLanguageNameExactly) {
    const TranslationTable table = TranslationTable::Parse(FullRow("Play", "p"));

    // Lookup does not normalize: "Chinese" and "Dutch" find a table only after NormalizeLenguage
    // has mapped them to a supported name.
    for (std::string_view language : {"french", "FRENCH", "French ", "Chinese", "", "Dutch"}) {
        EXPECT_EQ(table.FindTable(language), nullptr) << language;
        EXPECT_EQ(table.Lookup(language, "Play"), std::nullopt) << language;
    }
    ASSERT_NE(table.FindTable("French"), nullptr);
    EXPECT_EQ(table.FindTable("French")->size(), 1U);
}

TEST(TranslationTableLookup, KeysAreCaseSensitiveAndWhole) {
    const TranslationTable table = TranslationTable::Parse(Row({"Play", "Play", "Jouer"}));

    for (std::string_view key : {"play", "PLAY", "Pla", "Play ", " Play", "Play\r"}) {
        EXPECT_EQ(table.Lookup("French", key), std::nullopt) << testing::PrintToString(key);
    }
}

TEST(TranslationTableState, DefaultTableIsNotReadyAndHoldsNothing) {
    const TranslationTable table;

    EXPECT_FALSE(table.IsReady());
    EXPECT_TRUE(table.Tables().empty());
    // The empty key is asked for because parsing even an empty text would register it; here it
    // must be missing.
    EXPECT_EQ(table.Lookup("English_noRevision", ""), std::nullopt);
}

TEST(TranslationTableState, TableWithoutEntriesIsReadyWithEveryColumnEmpty) {
    // Unlike Parse(""), which adds the empty key, this gives thirteen registered but empty tables,
    // so a table with nothing to offer still counts as ready.
    const TranslationTable table = TranslationTable::WithoutEntries();

    EXPECT_TRUE(table.IsReady());
    for (std::string_view name : FILE_COLUMNS) {
        const LanguageTable* entries = table.FindTable(name);
        ASSERT_NE(entries, nullptr) << name;
        EXPECT_TRUE(entries->empty()) << name;
    }
    EXPECT_EQ(table.Tables().size(), FILE_COLUMNS.size());
}

TEST(TranslationTableState, CopiesAndMovesKeepTheirEntries) {
    const TranslationTable original = TranslationTable::Parse(Row({"Play", "Play", "Jouer"}));
    TranslationTable copy = original;
    // The original is looked up after this copy has been moved from, so entries shared between the
    // two and emptied by the move would show.
    const TranslationTable moved = std::move(copy);

    EXPECT_EQ(moved.Lookup("French", "Play"), "Jouer");
    EXPECT_EQ(original.Lookup("French", "Play"), "Jouer");
}

}  // namespace
}  // namespace sobremesa::localization
