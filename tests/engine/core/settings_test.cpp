/*
 * Checks that the settings store keeps values in a JSON file and copes with damaged or unusable
 * ones. Each test works in its own temporary folder and with its own log, whose captured lines
 * show what was reported. A restart is imitated by opening a second store on the same folder,
 * which then has only the file to read from. A file that cannot be used is moved aside as a
 * backup, and the store starts from defaults.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/core/settings_store.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so that a comparison sees the exact bytes, without any newline translation.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SettingsTest : public ::testing::Test {
 protected:
  // Errors are expected in these tests, so they go to the capture instead of the console.
  SettingsTest() { log.SetStderr(false); capture = log.Capture(); }
  TemporaryFolder folder;
  Log log;
  std::shared_ptr<LogCapture> capture;
};

TEST_F(SettingsTest, ValuesSurviveARestart) {
  {
    SettingsStore store(folder.Path(), log);
    EXPECT_EQ(store.GetString("lenguage", "none"), "none");
    EXPECT_FLOAT_EQ(store.GetFloat("volume", 1.0f), 1.0f);
    store.SetString("lenguage", "Français");
    store.SetFloat("volume", 0.35f);
  }
  SettingsStore again(folder.Path(), log);
  EXPECT_EQ(again.GetString("lenguage"), "Français");
  EXPECT_FLOAT_EQ(again.GetFloat("volume"), 0.35f);
  // No temporary file may be left beside the settings once a save is complete.
  EXPECT_FALSE(fs::exists(again.FilePath().string() + ".tmp"));
  EXPECT_EQ(capture->Count(LogLevel::Error), 0u);
}

class CorruptSettingsTest : public SettingsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CorruptSettingsTest, ACorruptFileGivesDefaultsAndIsKeptAside) {
  const fs::path file = folder.Path() / "settings.json";
  { std::ofstream(file, std::ios::binary) << GetParam(); }
  SettingsStore store(folder.Path(), log);
  EXPECT_EQ(store.GetString("lenguage", "default"), "default");
  ASSERT_TRUE(store.Backup().has_value());
  EXPECT_EQ(ReadFile(*store.Backup()), GetParam()) << "the bad file is kept byte for byte";
  EXPECT_TRUE(capture->Contains("kept it as"));
  // Saving afterwards writes a fresh file and leaves the backup alone.
  store.SetFloat("volume", 0.5f);
  EXPECT_EQ(ReadFile(*store.Backup()), GetParam());
  SettingsStore again(folder.Path(), log);
  EXPECT_FLOAT_EQ(again.GetFloat("volume"), 0.5f);
}

// Covers a truncated object, valid JSON that is not an object at the top, and raw bytes. The third
// needs an explicit length because its leading zero byte would otherwise end the string at once.
INSTANTIATE_TEST_SUITE_P(Files, CorruptSettingsTest,
                         ::testing::Values(std::string("{\"volume\": 0.3"), std::string("[1, 2]"),
                                           std::string("\x00\xff\xfe garbage", 12), std::string("")));

TEST_F(SettingsTest, ASecondCorruptFileDoesNotOverwriteTheFirstBackup) {
  const fs::path file = folder.Path() / "settings.json";
  { std::ofstream(file) << "first bad"; }
  { SettingsStore s(folder.Path(), log); }
  { std::ofstream(file) << "second bad"; }
  SettingsStore s(folder.Path(), log);
  ASSERT_TRUE(s.Backup().has_value());
  // The first backup already holds this name, so the second bad file must be kept under another
  // one.
  EXPECT_EQ(ReadFile(folder.Path() / "settings.json.corrupt"), "first bad");
  EXPECT_EQ(ReadFile(*s.Backup()), "second bad");
}

TEST_F(SettingsTest, AValueOfTheWrongTypeReadsAsTheDefaultWithAWarning) {
  { std::ofstream(folder.Path() / "settings.json") << R"({"volume": "loud", "lenguage": 3, "list": [1]})"; }
  SettingsStore store(folder.Path(), log);
  EXPECT_FLOAT_EQ(store.GetFloat("volume", 1.0f), 1.0f);
  EXPECT_EQ(store.GetString("lenguage", ""), "");
  EXPECT_TRUE(store.HoldsString("volume"));
  // An array is no supported value and is dropped by itself; the file still parses as an object,
  // so no backup is made.
  EXPECT_FALSE(store.Has("list"));
  EXPECT_GE(capture->Count(LogLevel::Warning), 3u);
  EXPECT_FALSE(store.Backup().has_value());
}

TEST_F(SettingsTest, AnUnwritableFolderKeepsValuesInMemoryAndReportsIt) {
  const fs::path blocker = folder.Path() / "not-a-folder";
  { std::ofstream(blocker) << "x"; }
  // A regular file stands where a parent folder is needed, so creating "sub" fails whatever the
  // user's permissions are.
  SettingsStore store(blocker / "sub", log);
  store.SetString("lenguage", "German");
  EXPECT_EQ(store.GetString("lenguage"), "German");
  EXPECT_TRUE(capture->Contains("cannot create"));
}

}  // namespace
}  // namespace engine
