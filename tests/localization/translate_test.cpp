/*
 * Drives the Translate component through headless engine frames, with a small translation file in
 * a temporary folder. Start writes the file or leaves it out and builds the runner; MakeTable then
 * puts a fake language root and the component on one object, and the first Step makes the texts
 * available. Start has to come before MakeTable, because the runner pointer is null until then.
 * The last test uses no fixture and checks that the registered host goes away with its object.
 */
#include "localization/translate.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/scene_manager.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/headless/headless_runner.hpp"
#include "localization/localization_host.hpp"

namespace sobremesa::localization {
namespace {

// Stands in for the application root: a language the test sets.
struct FakeRoot : engine::Component, LocalizationHost {
    // French differs from the English fallback, so the answer "Jouer" proves that the file was
    // read.
    std::string lenguage = "French";
    Translate* translate = nullptr;
    const std::string& CurrentLanguage() const override { return lenguage; }
    Translate* GetTranslate() const override { return translate; }
};

constexpr const char* FILE_TEXT =
    "English_noRevision\tEnglish\tFrench\tItalian\tSpanish\tGerman\tPortuguese\tChineseSimplified\tKorean\t"
    "Japanese\tTurkish\tPolish\tRussian\n"
    "Play\tPlay\tJouer\tGioca\tJugar\tSpielen\tJogar\t\xe5\xbc\x80\xe5\xa7\x8b\tK\tJ\tT\tP\tR\n";

struct TranslateTest : ::testing::Test {
    // Declared before the runner, so it is destroyed after it and the folder outlives the runner.
    engine::TemporaryFolder assets{"sobremesa-assets"};
    std::unique_ptr<engine::HeadlessRunner> run;

    void Start(bool writeFile = true) {
        if (writeFile) std::ofstream(assets.Path() / "languages_tsv.txt", std::ios::binary) << FILE_TEXT;
        engine::HeadlessOptions options;
        options.assetFolder = assets.Path();
        run = std::make_unique<engine::HeadlessRunner>(options);
    }
    Translate& MakeTable(FakeRoot** rootOut = nullptr) {
        engine::SceneObject& object = run->GetWorld().Create("Translate");
        auto& root = object.Add<FakeRoot>();
        LocalizationHost::Register(root);
        auto& translate = object.Add<Translate>();
        root.translate = &translate;
        if (rootOut) *rootOut = &root;
        return translate;
    }
};

TEST_F(TranslateTest, AnswersOnlyOnceLoadedAndFollowsTheRootsLanguage) {
    Start();
    FakeRoot* root = nullptr;
    Translate& translate = MakeTable(&root);
    EXPECT_FALSE(translate.isInit);
    // Before loading there is no answer at all, which differs from an unknown text after loading:
    // that one comes back unchanged.
    EXPECT_EQ(translate.Localize("Play"), std::nullopt);

    run->Step();
    ASSERT_TRUE(translate.isInit);
    EXPECT_EQ(translate.mCSV, FILE_TEXT);
    EXPECT_EQ(translate.mHasTable().size(), COLUMN_COUNT);
    EXPECT_EQ(translate.Localize("Play"), "Jouer");
    EXPECT_EQ(translate.Localize(std::nullopt), std::nullopt);
    EXPECT_EQ(translate.Localize("Not in the file"), "Not in the file");

    root->lenguage = "Chinese";  // read on every call, normalized
    EXPECT_EQ(translate.Localize("Play"), "\xe5\xbc\x80\xe5\xa7\x8b");
    // Unsupported names normalize to English, so this answer comes from the English column.
    root->lenguage = "Dutch";
    EXPECT_EQ(translate.Localize("Play"), "Play");
}

TEST_F(TranslateTest, SurvivesSceneChanges) {
    Start();
    run->Ctx().GetScenes().Register(5, "menu", [](engine::Context&) {});
    Translate& translate = MakeTable();
    run->Step();
    run->Ctx().GetScenes().Load(5);
    run->RunFrames(2);
    // Fatal, because translate would be a dangling reference if the scene load had removed the
    // object.
    ASSERT_NE(run->GetWorld().FindObject("Translate"), nullptr);
    EXPECT_EQ(translate.Localize("Play"), "Jouer");
}

TEST_F(TranslateTest, UnreadableFileGivesAReadyTableInEnglishAndALogLine) {
    Start(/*writeFile=*/false);
    Translate& translate = MakeTable();
    run->Step();
    EXPECT_TRUE(translate.isInit);
    // The root still says French; with no entries the lookup misses and the text asked for comes
    // back.
    EXPECT_EQ(translate.Localize("Play"), "Play");
    EXPECT_EQ(translate.mHasTable().size(), COLUMN_COUNT);
    EXPECT_TRUE(run->Logged().Contains("languages_tsv.txt"));
    EXPECT_EQ(run->Logged().Count(engine::LogLevel::Error), 1u);
}

TEST_F(TranslateTest, UrlFolderIsReportedAndLeavesTextsInEnglish) {
    Start();
    Translate& translate = MakeTable();
    // Set before the first Step, so that loading sees it. Start did write a readable file to the
    // asset folder, so "Play" instead of "Jouer" shows that it was not used.
    translate.rawFileFolder = "jar:file:///app.apk!/assets";
    run->Step();
    EXPECT_TRUE(translate.isInit);
    EXPECT_EQ(translate.Localize("Play"), "Play");
    EXPECT_TRUE(run->Logged().Contains("URL"));
}

TEST(LocalizationHostTest, EmptiesWhenTheRootIsDestroyed) {
    engine::HeadlessRunner run;
    engine::SceneObject& object = run.GetWorld().Create("root");
    LocalizationHost::Register(object.Add<FakeRoot>());
    ASSERT_NE(LocalizationHost::Current(), nullptr);
    EXPECT_EQ(LocalizationHost::Current()->CurrentLanguage(), "French");
    run.GetWorld().Destroy(object);
    // Destruction is given a frame to complete before the host is checked.
    run.Step();
    EXPECT_EQ(LocalizationHost::Current(), nullptr);
}

}  // namespace
}  // namespace sobremesa::localization
