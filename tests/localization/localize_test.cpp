// Translating scene texts: language choice, line breaks and untranslated texts.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localization/translation_table.hpp"
#include "localization/tsv.hpp"

namespace sobremesa::localization {
namespace {

using test::FullRow;
using test::Row;
using test::Rows;

// The language columns in file order, after the key column; FullRow numbers its values from 1 in
// the same order, so p7 belongs to ChineseSimplified.
constexpr std::array<std::string_view, 12> SUPPORTED = {
    "English", "French",   "Italian",  "Spanish", "German", "Portuguese",
    "ChineseSimplified", "Korean", "Japanese", "Turkish", "Polish", "Russian",
};

std::string Header() {
    std::string header = "English_noRevision";
    for (std::string_view name : SUPPORTED) {
        header += '\t';
        header += name;
    }
    return header;
}

// No answer means the table is not ready, which differs from a ready table without the key: that
// one gives the text back.
TEST(Localize, AnswersNothingBeforeTheTableIsReadyAndTheTranslationAfterwards) {
    const std::string file = Row({"Play", "Play", "Jouer"});
    TranslationTable table;

    EXPECT_EQ(table.Localize("Play", "French"), std::nullopt);
    table = TranslationTable::Parse(file);
    EXPECT_EQ(table.Localize("Play", "French"), "Jouer");
}

TEST(Localize, AnswersNothingWithoutAText) {
    const TranslationTable table = TranslationTable::Parse(Row({"", "empty key"}));

    EXPECT_EQ(table.Localize(std::nullopt, "English"), std::nullopt);
    EXPECT_EQ(table.Localize("", "English"), "empty key");
}

// The header is not skipped by the parser: it is stored like other rows, so its first cell is a
// key that can be looked up.
TEST(Localize, HeaderRowTranslatesItsKeyToTheLanguageName) {
    const TranslationTable table = TranslationTable::Parse(Rows({Header(), FullRow("Play", "p")}));

    for (std::string_view language : SUPPORTED) {
        EXPECT_EQ(table.Localize("English_noRevision", language), language);
    }
    // Normalisation runs before the column is chosen: Chinese means ChineseSimplified, and the
    // name of the key column is no language, so it falls back to English.
    EXPECT_EQ(table.Localize("English_noRevision", "Chinese"), "ChineseSimplified");
    EXPECT_EQ(table.Localize("English_noRevision", "English_noRevision"), "English");
}

TEST(Localize, UsesTheColumnOfTheNormalizedLanguage) {
    const TranslationTable table = TranslationTable::Parse(FullRow("Play", "p"));

    struct Case {
        std::string_view language;
        std::string_view expected;
    };
    // Names match exactly, with case and spaces: french and "Chinese " with a space at its end are
    // unknown and get the English p1. ChineseTraditional also gets English, not p7.
    const Case cases[] = {
        {"English", "p1"},     {"French", "p2"},           {"Italian", "p3"},
        {"Spanish", "p4"},     {"German", "p5"},           {"Portuguese", "p6"},
        {"ChineseSimplified", "p7"}, {"Korean", "p8"},     {"Japanese", "p9"},
        {"Turkish", "p10"},    {"Polish", "p11"},          {"Russian", "p12"},
        {"Chinese", "p7"},     {"ChineseTraditional", "p1"}, {"Dutch", "p1"},
        {"", "p1"},            {"english_noRevision", "p1"}, {"English_noRevision", "p1"},
        {"french", "p1"},      {"RUSSIAN", "p1"},          {"Chinese ", "p1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.Localize("Play", c.language), c.expected) << c.language;
    }
}

TEST(Localize, ShortRowLeavesTheLaterLanguagesUntranslated) {
    // The key Hello differs from the English Hello! to show what a missing cell gives: the key
    // itself, not the English translation.
    const TranslationTable table =
        TranslationTable::Parse(Row({"Hello", "Hello!", "Bonjour", "Ciao", "Hola"}));

    const std::array<std::string_view, 12> expected = {
        "Hello!", "Bonjour", "Ciao", "Hola", "Hello", "Hello",
        "Hello",  "Hello",   "Hello", "Hello", "Hello", "Hello",
    };
    for (std::size_t i = 0; i < SUPPORTED.size(); ++i) {
        EXPECT_EQ(table.Localize("Hello", SUPPORTED[i]), expected[i]) << SUPPORTED[i];
    }
}

TEST(Localize, DuplicateKeysUseTheFirstRow) {
    const TranslationTable table = TranslationTable::Parse(
        Rows({Row({"Yes", "Yes", "Oui"}), Row({"Yes", "Yeah", "Ouais", "Sì"})}));

    EXPECT_EQ(table.Localize("Yes", "English"), "Yes");
    EXPECT_EQ(table.Localize("Yes", "French"), "Oui");
    // The first row wins for each column by itself: the first Yes row ends after French, so the
    // Italian value comes from the second row.
    EXPECT_EQ(table.Localize("Yes", "Italian"), "Sì");
}

TEST(Localize, UnknownTextIsReturnedExactlyAsGiven) {
    const TranslationTable table = TranslationTable::Parse(FullRow("Play", "p"));

    // The carriage return and the spaces at a break are dropped only for the search, so a miss
    // must give back the original bytes. Case and outer spaces count: play and "Play " do not find
    // Play.
    for (std::string_view text : {"Unknown", "Unknown \r\n text ", "play", "Play ", " Play",
                                  "Play\nPlay", "\r\n"}) {
        EXPECT_EQ(table.Localize(text, "French"), text) << testing::PrintToString(text);
    }
}

TEST(Localize, CarriageReturnFileGivesLastColumnValuesEndingInACarriageReturn) {
    // Rows are split at the line feed alone, so the carriage return stays in the thirteenth cell;
    // earlier cells end at a tab and are not touched. The last "\r\n" gives the Exit row the same
    // ending.
    const TranslationTable table =
        TranslationTable::Parse(Rows({FullRow("Play", "p"), FullRow("Exit", "e")}, "\r\n") + "\r\n");

    EXPECT_EQ(table.Localize("Play", "Russian"), "p12\r");
    EXPECT_EQ(table.Localize("Exit", "Russian"), "e12\r");
    EXPECT_EQ(table.Localize("Play", "Polish"), "p11");
    EXPECT_EQ(table.Localize("Exit", "French"), "e2");
}

// Every way of writing a two-line key in the file is found by every way a
// scene may put spaces or a carriage return around its line break.
TEST(Localize, TwoLineKeyIsFoundWhateverTheSpacesAroundTheLineBreak) {
    const std::string_view fileKeys[] = {"Two*_*lines", "Two*_* lines", "Two *_*lines", "Two *_* lines"};
    const std::string_view sceneTexts[] = {
        "Two\nlines",   "Two \nlines",   "Two\n lines",   "Two \n lines",
        "Two\r\nlines", "Two \r\nlines", "Two\r\n lines", "Two \r\n lines",
    };
    // Each of the 4 file forms meets each of the 8 scene texts. A scene text is first reduced to
    // "Two\nlines", then the break is replaced by one marker form after another until a key
    // matches.
    for (std::string_view fileKey : fileKeys) {
        const TranslationTable table =
            TranslationTable::Parse(Row({fileKey, "found", "Deux*_*lignes"}));
        for (std::string_view sceneText : sceneTexts) {
            SCOPED_TRACE(testing::PrintToString(fileKey) + " <- " + testing::PrintToString(sceneText));
            EXPECT_EQ(table.Localize(sceneText, "English"), "found");
            EXPECT_EQ(table.Localize(sceneText, "French"), "Deux\nlignes");
        }
    }
}

// When several forms of the same key are present, the bare marker is tried
// first, then a space after it, a space before it, and spaces on both sides.
TEST(Localize, LineBreakFormsAreTriedInOrder) {
    const std::array<std::string, 4> forms = {
        Row({"A*_*B", "bare"}),
        Row({"A*_* B", "space after"}),
        Row({"A *_*B", "space before"}),
        Row({"A *_* B", "both spaces"}),
    };
    // Each pass leaves out one more of the preferred forms: with first = 2 only the last two rows
    // are present, and the space before must win.
    for (std::size_t first = 0; first < forms.size(); ++first) {
        std::string file;
        // The later forms are written first in the file: order in the file
        // must not matter, only the order of the forms.
        for (std::size_t i = forms.size(); i-- > first;) {
            file += forms[i] + "\n";
        }
        const TranslationTable table = TranslationTable::Parse(file);
        const std::string expected = forms[first].substr(forms[first].find('\t') + 1);
        EXPECT_EQ(table.Localize("A\nB", "English"), expected) << "forms from " << first;
    }
}

TEST(Localize, AllLineBreaksOfOneTextTakeTheSameForm) {
    // For "a\nb\nc" the keys tried have the same form at both breaks, such as a*_*b*_*c, so a key
    // mixing two forms is not reached and the text comes back.
    const TranslationTable table = TranslationTable::Parse(Rows({
        Row({"a*_*b *_* c", "mixed"}),
        Row({"x *_* y *_* z", "both spaced"}),
    }));

    EXPECT_EQ(table.Localize("a\nb\nc", "English"), "a\nb\nc");
    EXPECT_EQ(table.Localize("x\ny\nz", "English"), "both spaced");
    EXPECT_EQ(table.Localize("x \n y\nz", "English"), "both spaced");
}

// The spaces next to a line break are removed by three single passes (" \n ",
// then " \n", then "\n "), so only one space on each side goes away.
TEST(Localize, SceneTextNormalizationRemovesCarriageReturnsAndOneSpaceEachSide) {
    const TranslationTable table = TranslationTable::Parse(Rows({
        Row({"Play", "play"}),
        Row({"Two*_*lines", "two lines"}),
        Row({"Two*_**_*lines", "two lines and a gap"}),
    }));
    struct Case {
        std::string_view sceneText;
        std::string_view expected;
    };
    // Trace of "Two  \n  lines": the first pass leaves "Two \n lines", the second "Two\n lines",
    // the third "Two\nlines". With three spaces on one side and none on the other, just one pass
    // matches and two spaces remain, so the key is missed.
    const Case cases[] = {
        {"Play\r", "play"},
        {"\rPl\ray\r", "play"},
        {"Two  \n  lines", "two lines"},
        {"Two \n \n lines", "two lines and a gap"},
        {"Two\n\nlines", "two lines and a gap"},
        {"Two\r\n\r\nlines", "two lines and a gap"},
        // Not found, so returned as given:
        {"Two\n   lines", "Two\n   lines"},
        {"Two   \nlines", "Two   \nlines"},
        {"Two\t\nlines", "Two\t\nlines"},
        {"Play\n", "Play\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.Localize(c.sceneText, "English"), c.expected) << testing::PrintToString(c.sceneText);
    }
}

TEST(Localize, MarkersInTheTranslationBecomeLineFeeds) {
    struct Case {
        std::string_view value;
        std::string_view expected;
    };
    // In translations a marker takes at most one space from each side, so "x  *_*  y" keeps one on
    // both. Adjacent markers give one line feed each.
    const Case cases[] = {
        {"x*_*y", "x\ny"},
        {"x *_* y", "x\ny"},
        {"x *_*y", "x\ny"},
        {"x*_* y", "x\ny"},
        {"one *_* two *_*three*_* four*_*five", "one\ntwo\nthree\nfour\nfive"},
        {"x  *_*  y", "x \n y"},
        {"x*_**_*y", "x\n\ny"},
        {"*_*", "\n"},
        {"no marker", "no marker"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const TranslationTable table = TranslationTable::Parse(Row({"Key", c.value}));
        EXPECT_EQ(table.Localize("Key", "English"), c.expected) << testing::PrintToString(c.value);
    }
}

TEST(Localize, TableWithoutEntriesLeavesEveryTextUntranslated) {
    // This table is ready though it has no rows, so it answers with the given text instead of
    // nothing, and line breaks are not altered.
    const TranslationTable table = TranslationTable::WithoutEntries();

    for (std::string_view language : {"English", "French", "Chinese", ""}) {
        EXPECT_EQ(table.Localize("Play", language), "Play") << language;
        EXPECT_EQ(table.Localize("Two \r\nlines", language), "Two \r\nlines") << language;
    }
}

}  // namespace
}  // namespace sobremesa::localization
