/*
 * Builds raw-file paths and reads a whole file into memory, reporting failures as messages in the
 * result. ReadTextFile checks the path's status first, for a precise reason, then opens and reads
 * in blocks.
 */
#include "localization/text_file.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>
#include <utility>

namespace sobremesa::localization {
namespace {

TextFile Failure(const std::filesystem::path& path, std::string_view reason) {
    TextFile result;
    result.error = "cannot read '" + path.string() + "': " + std::string(reason);
    return result;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string JoinRawFilePath(std::string_view folder, std::string_view fileName) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    // An empty folder yields just the file name, with no leading slash that would make it
    // absolute.
    path += fileName;
    return path;
}

bool IsUrl(std::string_view path) {
    return path.find("://") != std::string_view::npos;
}

TextFile ReadTextFile(const std::filesystem::path& path) {
    std::error_code statusError;
    const std::filesystem::file_status status = std::filesystem::status(path, statusError);
    // Tested before `statusError`, because status() can set the error code for a missing path too.
    if (status.type() == std::filesystem::file_type::not_found) {
        return Failure(path, "no such file");
    }
    if (statusError) {
        return Failure(path, statusError.message());
    }
    // On some platforms fopen succeeds on a directory and only the read fails, so it is refused
    // here.
    if (status.type() == std::filesystem::file_type::directory) {
        return Failure(path, "it is a directory, not a file");
    }

    // The C standard does not require fopen to set errno; clearing it keeps an older error from
    // being reported as the reason.
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.string().c_str(), "rb"));
    if (!file) {
        const int openError = errno;
        return Failure(path, openError != 0 ? std::generic_category().message(openError)
                                            : std::string("it could not be opened"));
    }

    std::string text;
    char buffer[1 << 16];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        text.append(buffer, count);
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart. A
    // partial text is discarded.
    if (std::ferror(file.get()) != 0) {
        const int readError = errno;
        return Failure(path, readError != 0 ? std::generic_category().message(readError)
                                            : std::string("reading it failed"));
    }

    TextFile result;
    // An empty file succeeds with an empty string, which is distinct from the missing `text` of a
    // failure.
    result.text = std::move(text);
    return result;
}

}  // namespace sobremesa::localization
