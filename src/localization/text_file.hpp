#pragma once

// Reading the translation file from the application's folder of raw files.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sobremesa::localization {

// The translation file's name inside the folder of raw files.
inline constexpr std::string_view TRANSLATION_FILE_NAME = "languages_tsv.txt";

// `folder` joined with `fileName` by a single "/" (none is added when the
// folder is empty or already ends with one). Works for plain paths and URLs.
std::string JoinRawFilePath(std::string_view folder, std::string_view fileName);

// True when `path` names a URL rather than a file on disk (it contains
// "://"), as the raw-file folder does when it lies inside an application
// package; such a file is fetched with a web request, not read here.
bool IsUrl(std::string_view path);

// The result of reading a whole file: its bytes, or why it could not be read.
struct TextFile {
    std::optional<std::string> text;  // the file's bytes, unchanged; none on failure
    std::string error;                // empty on success, otherwise a message naming the path
};

// Reads the whole file at `path` as bytes (no line-ending conversion, no
// encoding check). A missing file, a directory or any failure to open or read
// gives no text and a clear error.
TextFile ReadTextFile(const std::filesystem::path& path);

}  // namespace sobremesa::localization
