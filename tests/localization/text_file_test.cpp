// Reading the translation file from disk and building its path.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "localization/text_file.hpp"

namespace sobremesa::localization {
namespace {

namespace fs = std::filesystem;

class ReadTextFileTest : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep tests that run in parallel processes apart.
        mFolder = fs::temp_directory_path() /
                  ("sobremesa-text-file-" + std::to_string(::getpid()) + "-" + info->name());
        // A folder left by an earlier process with the same id would otherwise bring old files
        // into the test.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
    }
    void TearDown() override { fs::remove_all(mFolder); }

    fs::path Write(std::string_view name, std::string_view bytes) const {
        const fs::path path = mFolder / name;
        // Binary mode keeps "\r\n" and other bytes as given. The stream closes when the function
        // returns, so the contents are flushed before the caller opens the path.
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    fs::path mFolder;
};

TEST_F(ReadTextFileTest, ReturnsTheBytesUnchanged) {
    // Contents that reading as text could damage: no bytes at all, Windows line ends, a NUL beside
    // bytes that are not UTF-8, and a last line without a line feed. The empty file must still
    // give a text, not an error.
    const std::string_view contents[] = {
        "",
        "Play\tJouer\r\nExit\tQuitter\r\n",
        std::string_view("a\0b\xff\xfe\tc", 7),
        "no final line feed",
    };
    int index = 0;
    for (std::string_view bytes : contents) {
        const TextFile file = ReadTextFile(Write("file" + std::to_string(index++), bytes));
        ASSERT_TRUE(file.text.has_value()) << file.error;
        EXPECT_EQ(*file.text, bytes);
        EXPECT_TRUE(file.error.empty());
    }
}

TEST_F(ReadTextFileTest, ReadsFilesLargerThanOneBuffer) {
    std::string bytes;
    // Grows to at least 3 * 2^20 = 3,145,728 bytes. The numbered rows differ, so a block that is
    // dropped, repeated or swapped changes the contents.
    for (int i = 0; bytes.size() < 3 * (1 << 20); ++i) {
        bytes += "row " + std::to_string(i) + "\tcell\n";
    }
    const TextFile file = ReadTextFile(Write("large", bytes));

    ASSERT_TRUE(file.text.has_value()) << file.error;
    EXPECT_EQ(file.text->size(), bytes.size());
    EXPECT_EQ(*file.text, bytes);
}

TEST_F(ReadTextFileTest, MissingFileGivesAnErrorNamingIt) {
    const fs::path path = mFolder / "languages_tsv.txt";
    const TextFile file = ReadTextFile(path);

    EXPECT_FALSE(file.text.has_value());
    EXPECT_NE(file.error.find(path.string()), std::string::npos) << file.error;
    EXPECT_NE(file.error.find("no such file"), std::string::npos) << file.error;
}

TEST_F(ReadTextFileTest, MissingFolderGivesAnError) {
    const TextFile file = ReadTextFile(mFolder / "absent" / "languages_tsv.txt");

    EXPECT_FALSE(file.text.has_value());
    EXPECT_NE(file.error.find("absent"), std::string::npos) << file.error;
}

// Some systems let a stream open a directory, so this case needs an error of its own rather than
// an empty text.
TEST_F(ReadTextFileTest, DirectoryGivesAnError) {
    const TextFile file = ReadTextFile(mFolder);

    EXPECT_FALSE(file.text.has_value());
    EXPECT_NE(file.error.find("directory"), std::string::npos) << file.error;
}

TEST(RawFilePath, JoinsFolderAndNameWithOneSlash) {
    struct Case {
        std::string_view folder;
        std::string_view expected;
        bool url;
    };
    // An empty folder gives the bare name, since a leading slash would point at the file system
    // root. A slash already there is not doubled. "C:/Games/raw" and "/odd:/path" hold ":/" but
    // not "://", and must not count as URLs.
    const Case cases[] = {
        {"/data/app/raw", "/data/app/raw/languages_tsv.txt", false},
        {"/data/app/raw/", "/data/app/raw/languages_tsv.txt", false},
        {"", "languages_tsv.txt", false},
        {"assets", "assets/languages_tsv.txt", false},
        {"jar:file:///data/app/base.apk!/assets", "jar:file:///data/app/base.apk!/assets/languages_tsv.txt", true},
        {"http://localhost:8000/raw/", "http://localhost:8000/raw/languages_tsv.txt", true},
        {"C:/Games/raw", "C:/Games/raw/languages_tsv.txt", false},
        {"/odd:/path", "/odd:/path/languages_tsv.txt", false},
    };
    for (const Case& c : cases) {
        const std::string path = JoinRawFilePath(c.folder, TRANSLATION_FILE_NAME);
        EXPECT_EQ(path, c.expected);
        EXPECT_EQ(IsUrl(path), c.url) << path;
    }
}

}  // namespace
}  // namespace sobremesa::localization
