// Whatever bytes the translation file holds, reading it gives a usable table:
// no crash, no hang, and the entries keep their bytes exactly.

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include "localization/translation_table.hpp"
#include "localization/tsv.hpp"

namespace sobremesa::localization {
namespace {

using test::Row;
using test::Rows;

constexpr std::size_t ONE_MEGABYTE = 1 << 20;

// What must hold for any input: thirteen tables; every key of a later column
// is a key of the column before (a row that reaches column j + 1 reaches j);
// the key column maps each key to itself; no cell holds a separator.
void ExpectWellFormed(const TranslationTable& table) {
    ASSERT_TRUE(table.IsReady());
    ASSERT_EQ(table.Tables().size(), COLUMN_NAMES.size());
    const LanguageTable* previous = nullptr;
    for (std::string_view name : COLUMN_NAMES) {
        const LanguageTable* entries = table.FindTable(name);
        ASSERT_NE(entries, nullptr) << name;
        for (const auto& [key, value] : *entries) {
            EXPECT_EQ(key.find_first_of("\t\n"), std::string::npos) << name;
            EXPECT_EQ(value.find_first_of("\t\n"), std::string::npos) << name;
            if (previous == nullptr) {
                EXPECT_EQ(key, value);
            } else {
                EXPECT_TRUE(previous->contains(key)) << name;
            }
        }
        previous = entries;
    }
}

// Draws size bytes from the alphabet, which must not be empty: size() - 1 would wrap round. The
// fixed seeds make a run repeatable with the same standard library.
std::string RandomBytes(std::size_t size, std::string_view alphabet, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = alphabet[pick(random)];
    }
    return bytes;
}

// Gives 1024 bytes, four rounds of 0 to 255. Each round holds a tab directly before a line feed,
// so the input splits into five rows, the last without a tab.
std::string EveryByteValue() {
    std::string bytes;
    for (int repeat = 0; repeat < 4; ++repeat) {
        for (int value = 0; value < 256; ++value) {
            bytes += static_cast<char>(value);
        }
    }
    return bytes;
}

TEST(MalformedTranslationFile, BinaryDataGivesAWellFormedTable) {
    std::string allBytes;
    for (int value = 0; value < 256; ++value) {
        allBytes += static_cast<char>(value);
    }
    // The nine-character alphabet is passed with its length, because it contains a zero byte at
    // which a plain C string would end.
    const std::string inputs[] = {
        EveryByteValue(),
        RandomBytes(256 * 1024, allBytes, 1),
        // Mostly separators and markers, to make many short, odd rows.
        RandomBytes(256 * 1024, std::string_view("\t\n\r *_a\0\xff", 9), 2),
    };
    for (const std::string& input : inputs) {
        const TranslationTable table = TranslationTable::Parse(input);
        ExpectWellFormed(table);
        // Each input has tabs, and no key can hold one, so the search must miss and the whole
        // input comes back unchanged.
        EXPECT_EQ(table.Localize(input, "French"), input);
    }
}

TEST(MalformedTranslationFile, InvalidUtf8IsKeptByteForByte) {
    const std::string_view invalid[] = {
        "\xff\xfe",        // never valid
        "\xc3",            // truncated two-byte sequence
        "\xe2\x82",        // truncated three-byte sequence
        "\xc0\xaf",        // overlong "/"
        "\xed\xa0\x80",    // surrogate half
        "\xf4\x90\x80\x80", // above U+10FFFF
    };
    for (std::string_view bytes : invalid) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        // The bad bytes stand at the end of the key and the start of the value, next to the tab,
        // where a decoder that joined them to a neighbour would damage the split.
        std::string key = "k";
        key += bytes;
        const std::string value = std::string(bytes) + "v";
        const TranslationTable table = TranslationTable::Parse(Rows({Row({key, value, value}), Row({"ok", "fine"})}));
        ExpectWellFormed(table);
        EXPECT_EQ(table.Lookup("French", key), value);
        EXPECT_EQ(table.Localize(key, "English"), value);
        EXPECT_EQ(table.Localize("ok", "English"), "fine");
    }
}

TEST(MalformedTranslationFile, NulBytesArePartOfTheCells) {
    // Lengths are given because the constructor would otherwise stop at the zero byte; a table
    // that did the same would store a as the key, which the last check rules out.
    const std::string key("a\0b", 3);
    const std::string value("x\0y", 3);
    const TranslationTable table = TranslationTable::Parse(Row({key, value}));

    EXPECT_EQ(table.Lookup("English", key), value);
    EXPECT_EQ(table.Lookup("English", "a"), std::nullopt);
}

TEST(MalformedTranslationFile, OneMegabyteLineWithoutTabsIsOneKey) {
    const std::string line(ONE_MEGABYTE, 'a');
    const TranslationTable table = TranslationTable::Parse(line);

    ExpectWellFormed(table);
    EXPECT_EQ(table.FindTable("English_noRevision")->size(), 1U);
    EXPECT_EQ(table.Lookup("English_noRevision", line), line);
    // No tab means one cell, so the line fills the key column only and English has no entries.
    // Localize gives the line back as an unknown text.
    EXPECT_TRUE(table.FindTable("English")->empty());
    EXPECT_EQ(table.Localize(line, "English"), line);
}

TEST(MalformedTranslationFile, OneMegabyteLineWithCellsKeepsTheFirstThirteen) {
    const std::size_t cellSize = 64 * 1024;
    std::string line;
    // The size is tested before each cell: 15 cells and 14 tabs are 983054 bytes, below 1048576,
    // so a sixteenth is added. The letters run from a to p, and n, o and p fall beyond the
    // thirteen columns.
    for (char letter = 'a'; line.size() < ONE_MEGABYTE; ++letter) {
        line += line.empty() ? "" : "\t";
        line += std::string(cellSize, letter);
    }
    const TranslationTable table = TranslationTable::Parse(line + "\n");

    ExpectWellFormed(table);
    const std::string key(cellSize, 'a');
    for (std::size_t column = 0; column < COLUMN_NAMES.size(); ++column) {
        EXPECT_EQ(table.Lookup(COLUMN_NAMES[column], key), std::string(cellSize, static_cast<char>('a' + column)));
    }
}

TEST(MalformedTranslationFile, OneMegabyteOfSeparatorsOnly) {
    struct Case {
        char separator;
        std::size_t keyColumnEntries;  // every row's key is ""
        std::size_t columnsWithTheEmptyKey;
    };
    // Line feeds give 1048577 rows with one empty cell, all the same key, so one entry remains.
    // Tabs give one row with 1048577 empty cells, of which the first thirteen are kept.
    for (const Case& c : {Case{'\n', 1, 1}, Case{'\t', 1, COLUMN_NAMES.size()}}) {
        const TranslationTable table = TranslationTable::Parse(std::string(ONE_MEGABYTE, c.separator));
        ExpectWellFormed(table);
        std::size_t columns = 0;
        for (std::string_view name : COLUMN_NAMES) {
            // Lookup gives no value for an absent key, which does not equal an empty cell, so only
            // columns that hold the key are counted.
            columns += table.Lookup(name, "") == "" ? 1 : 0;
        }
        EXPECT_EQ(table.FindTable("English_noRevision")->size(), c.keyColumnEntries);
        EXPECT_EQ(columns, c.columnsWithTheEmptyKey) << static_cast<int>(c.separator);
    }
}

TEST(MalformedTranslationFile, ManyRowsWithoutTabsGiveKeysOnly) {
    std::string file;
    for (int i = 0; i < 50000; ++i) {
        file += "row " + std::to_string(i) + "\n";
    }
    const TranslationTable table = TranslationTable::Parse(file);

    ExpectWellFormed(table);
    EXPECT_EQ(table.FindTable("English_noRevision")->size(), 50001U);  // and the final ""
    EXPECT_EQ(table.Lookup("English_noRevision", "row 49999"), "row 49999");
    EXPECT_TRUE(table.FindTable("English")->empty());
}

TEST(MalformedSceneText, LongTextsFullOfLineBreaksAndMarkersAreReturnedUnchanged) {
    const TranslationTable table = TranslationTable::Parse(Row({"Play", "Jouer"}));
    const std::string texts[] = {
        RandomBytes(ONE_MEGABYTE, " \n\r", 3),
        RandomBytes(ONE_MEGABYTE, "*_ \n", 4),
        std::string(ONE_MEGABYTE, '\r'),
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(table.Localize(text, "English"), text);
    }
}

TEST(MalformedSceneText, OneMegabyteKeyWithLineBreaksIsFound) {
    std::string key;
    std::string sceneText;
    // 9 bytes of key go with 5 bytes of scene text in each round, which keeps the breaks equal in
    // number: 116509 on both sides. The key uses spaces on both sides, the form tried last.
    while (key.size() < ONE_MEGABYTE) {
        key += "line *_* ";
        sceneText += "line\n";
    }
    const TranslationTable table = TranslationTable::Parse(Row({key + "end", "many*_*lines"}));

    EXPECT_EQ(table.Localize(sceneText + "end", "English"), "many\nlines");
    // One more character at the end makes the search miss, so the full text must come back with
    // its line feeds.
    EXPECT_EQ(table.Localize(sceneText + "end!", "English"), sceneText + "end!");
}

}  // namespace
}  // namespace sobremesa::localization
