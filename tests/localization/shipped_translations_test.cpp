// Guards the translation file that ships with the application.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "localization/text_file.hpp"
#include "localization/translation_table.hpp"

namespace sobremesa::localization {
namespace {

// Expected first row, in file order. The position is also the column number used below: 0 is the
// key, 1 to 12 are the languages to translate into.
constexpr std::array<std::string_view, 13> HEADER = {
    "English_noRevision", "English", "French",   "Italian", "Spanish", "German", "Portuguese",
    "ChineseSimplified",  "Korean",  "Japanese", "Turkish", "Polish",  "Russian",
};

// Cuts at each separator and keeps empty parts: "a\t\tb" gives "a", "" and "b", and an empty text
// gives one empty part, so front() on a result is valid. The parts are views into text, which must
// outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t end = text.find(separator); end != std::string_view::npos;
         end = text.find(separator, start)) {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is rejected here, before the loop below would
        // read past the end.
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Lowest code point that needs each length, indexed by length. The bytes C0 80 decode to 0
        // with length 2, which is under 0x80 and so an overlong form.
        constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// The shipped file writes every line break as a bare "*_*".
std::string ReplaceMarkers(std::string_view text) {
    std::string lines;
    for (std::size_t at = 0; at < text.size();) {
        // Near the end substr returns fewer than three characters, which cannot equal the marker,
        // so no separate bounds check is needed.
        if (text.substr(at, 3) == "*_*") {
            lines += '\n';
            at += 3;
        } else {
            lines += text[at++];
        }
    }
    return lines;
}

class ShippedTranslations : public testing::Test {
protected:
    void SetUp() override {
        const TextFile file = ReadTextFile(SOBREMESA_SHIPPED_TRANSLATIONS);
        ASSERT_TRUE(file.text.has_value()) << file.error;
        mText = *file.text;
        ASSERT_FALSE(mText.empty());
        ASSERT_EQ(mText.back(), '\n') << "the file must end with a line feed";
        // The final line feed is dropped first; otherwise Split would add an empty row after the
        // last real one.
        for (std::string_view row : Split(std::string_view(mText).substr(0, mText.size() - 1), '\n')) {
            mRows.push_back(Split(row, '\t'));
        }
    }

    std::string mText;
    // Views into mText, so mText must not change once SetUp has filled this.
    std::vector<std::vector<std::string_view>> mRows;
};

TEST_F(ShippedTranslations, IsUtf8WithLineFeedEndings) {
    EXPECT_TRUE(IsValidUtf8(mText));
    EXPECT_EQ(mText.find('\r'), std::string::npos);
    EXPECT_NE(mText.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark: it would become part of the first key";
}

TEST_F(ShippedTranslations, StartsWithTheHeaderRow) {
    ASSERT_FALSE(mRows.empty());
    EXPECT_EQ(mRows.front(), std::vector<std::string_view>(HEADER.begin(), HEADER.end()));
}

TEST_F(ShippedTranslations, EveryRowHasThirteenNonEmptyTrimmedCells) {
    for (std::size_t r = 0; r < mRows.size(); ++r) {
        const std::vector<std::string_view>& cells = mRows[r];
        // Stops at the first row of a wrong width, because HEADER[c] is only valid for thirteen
        // cells.
        ASSERT_EQ(cells.size(), HEADER.size()) << "row " << r + 1 << ": " << cells.front();
        for (std::size_t c = 0; c < cells.size(); ++c) {
            SCOPED_TRACE("row " + std::to_string(r + 1) + " (" + std::string(cells.front()) + "), " +
                         std::string(HEADER[c]));
            // Fatal, since front() and back() below are undefined on an empty cell.
            ASSERT_FALSE(cells[c].empty());
            EXPECT_NE(cells[c].front(), ' ');
            EXPECT_NE(cells[c].back(), ' ');
            // Markers are written bare; a space next to one would show at a line's edge.
            EXPECT_EQ(cells[c].find(" *_*"), std::string_view::npos);
            EXPECT_EQ(cells[c].find("*_* "), std::string_view::npos);
        }
    }
}

TEST_F(ShippedTranslations, KeysAreUnique) {
    std::set<std::string_view> keys;
    for (const std::vector<std::string_view>& cells : mRows) {
        // Parsing keeps the first cell it meets for a key in each column, so translations in a
        // repeated row would be ignored.
        EXPECT_TRUE(keys.insert(cells.front()).second) << "duplicate key: " << cells.front();
    }
}

TEST_F(ShippedTranslations, EveryKeyTranslatesIntoEveryLanguage) {
    const TranslationTable table = TranslationTable::Parse(mText);
    for (const std::vector<std::string_view>& cells : mRows) {
        // The lookup is made with real line feeds in place of the markers, and the answer must
        // carry them too: a key "A*_*B" is asked as "A", line feed, "B".
        const std::string sceneText = ReplaceMarkers(cells.front());
        for (std::size_t c = 1; c < HEADER.size(); ++c) {
            EXPECT_EQ(table.Localize(sceneText, HEADER[c]), ReplaceMarkers(cells[c]))
                << cells.front() << " in " << HEADER[c];
        }
    }
}

}  // namespace
}  // namespace sobremesa::localization
