#pragma once

// Small builders for translation-file text in tests.

#include <initializer_list>
#include <string>
#include <string_view>

namespace sobremesa::localization::test {

// Cells joined by tabs.
inline std::string Row(std::initializer_list<std::string_view> cells) {
    std::string row;
    bool first = true;
    for (std::string_view cell : cells) {
        if (!first) {
            row += '\t';
        }
        row += cell;
        first = false;
    }
    return row;
}

// Rows joined by `ending` (a line feed, or "\r\n" for files saved on Windows).
inline std::string Rows(std::initializer_list<std::string> rows, std::string_view ending = "\n") {
    std::string text;
    bool first = true;
    for (const std::string& row : rows) {
        if (!first) {
            text += ending;
        }
        text += row;
        first = false;
    }
    return text;
}

// A full thirteen-cell row whose translation in column c is `prefix` + c.
inline std::string FullRow(std::string_view key, std::string_view prefix) {
    std::string row(key);
    for (int column = 1; column < 13; ++column) {
        row += '\t';
        row += prefix;
        row += std::to_string(column);
    }
    return row;
}

}  // namespace sobremesa::localization::test
