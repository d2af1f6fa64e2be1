/*
 * Checks how texts, text meshes and a logo follow the language of a LocalizationHost in a headless
 * run. SetUp writes a small translation file, starts the runner on it and registers Root as the
 * host; tests switch the language by writing root->lenguage. The table loads in the first step, so
 * most tests step once before they create a label. After that, a label is translated as it is
 * created, and a step picks up later changes of language or text.
 */
#include "localization/localized_text.hpp"
#include "localization/localize_text_mesh.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/core/world.hpp"
#include "engine/platform/headless/headless_runner.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_text.hpp"
#include "localization/localization_host.hpp"
#include "localization/translate.hpp"

namespace sobremesa::localization {
namespace {

struct Root : engine::Component, LocalizationHost {
    std::string lenguage = "English";
    Translate* translate = nullptr;
    const std::string& CurrentLanguage() const override { return lenguage; }
    Translate* GetTranslate() const override { return translate; }
};

// Cells are the key, English, French, Italian, Spanish and German; Play and Play! differ so that a
// translated English text can be told from its key.
constexpr const char* FILE_TEXT =
    "Play\tPlay!\tJouer\tGioca\tJugar\tSpielen\n"
    "Options\tOptions\tOptions\tOpzioni\tOpciones\tOptionen\n";

struct LocalizedTextTest : ::testing::Test {
    engine::TemporaryFolder assets{"sobremesa-assets"};
    // Declared after the folder, so it is destroyed first and the folder outlives the run that
    // reads from it.
    std::unique_ptr<engine::HeadlessRunner> run;
    Root* root = nullptr;

    void SetUp() override {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the runner is made; binary mode keeps the line feeds as written.
        std::ofstream(assets.Path() / "languages_tsv.txt", std::ios::binary) << FILE_TEXT;
        engine::HeadlessOptions options;
        options.assetFolder = assets.Path();
        run = std::make_unique<engine::HeadlessRunner>(options);
        engine::SceneObject& object = run->GetWorld().Create("Game");
        root = &object.Add<Root>();
        LocalizationHost::Register(*root);
        root->translate = &object.Add<Translate>();
    }
    engine::UiText& Label(const char* text) {
        engine::World& world = run->GetWorld();
        engine::World::Construction building(world);
        engine::SceneObject& object = world.Create(text);
        auto& label = object.Add<engine::UiText>();
        label.text = text;
        // Added last, so it finds the label and its text in place: that first text becomes the
        // key.
        object.Add<localizeUIText>();
        return label;
    }
};

TEST_F(LocalizedTextTest, TextsFollowTheLanguageThereAndBack) {
    run->Step();  // the table loads
    engine::UiText& label = Label("Play");
    EXPECT_EQ(label.text, "Play!");  // revised English
    root->lenguage = "Spanish";
    run->Step();
    EXPECT_EQ(label.text, "Jugar");
    root->lenguage = "English";
    run->Step();
    EXPECT_EQ(label.text, "Play!");
    EXPECT_EQ(label.Object().Find<localizeUIText>()->id, "Play");
}

TEST_F(LocalizedTextTest, NewTextFromOtherCodeBecomesTheKeyAndTheSameTextChangesNothing) {
    run->Step();
    root->lenguage = "Italian";
    engine::UiText& label = Label("Play");
    EXPECT_EQ(label.text, "Gioca");
    label.text = "Options";  // written by other code, in English
    run->Step();
    EXPECT_EQ(label.text, "Opzioni");
    auto* localize = label.Object().Find<localizeUIText>();
    EXPECT_EQ(localize->id, "Options");

    // This equals last, so it is not taken for a new key; taken as one, Opzioni would have no
    // entry and later languages could not be found.
    label.text = "Opzioni";  // exactly what the component wrote last
    run->Step();
    EXPECT_EQ(label.text, "Opzioni");
    EXPECT_EQ(localize->id, "Options");

    label.text = "Lola";  // a name without an entry: written back unchanged, counts as translated
    run->Step();
    EXPECT_EQ(label.text, "Lola");
    EXPECT_EQ(localize->last, "Lola");
}

TEST_F(LocalizedTextTest, TextEnabledBeforeTheTableIsReadyStaysEnglishUntilEnabledAgain) {
    root->lenguage = "French";
    engine::UiText& label = Label("Play");  // the table loads only on the next frame
    run->RunFrames(3);
    EXPECT_EQ(label.text, "Play");
    // Loading the table does not bring the label back by itself: enabling it runs the lookup
    // again.
    label.Object().SetActive(false);
    label.Object().SetActive(true);
    EXPECT_EQ(label.text, "Jouer");
}

TEST_F(LocalizedTextTest, WithoutARootTextsStayAsAuthored) {
    run->Step();
    run->GetWorld().Destroy(root->Object());
    run->Step();
    ASSERT_EQ(LocalizationHost::Current(), nullptr);
    engine::UiText& label = Label("Play");
    run->Step();
    EXPECT_EQ(label.text, "Play");
}

TEST_F(LocalizedTextTest, LogoIsEnglishForEveryLanguageButFrench) {
    auto french = engine::Share(engine::Picture::Solid("fr", 1, 1, engine::Color::White()));
    auto english = engine::Share(engine::Picture::Solid("en", 1, 1, engine::Color::White()));
    engine::SceneObject& object = run->GetWorld().Create("logo");
    auto& image = object.Add<engine::UiImage>();
    auto& logo = object.Add<ChangeOnLenguage>();
    logo.FrenchLogo = french;
    logo.EnglisgLogo = english;
    // French comes again after German and ChineseSimplified, so the logo must also switch back.
    const std::pair<const char*, const char*> cases[] = {
        {"English", "en"}, {"French", "fr"}, {"German", "en"}, {"ChineseSimplified", "en"}, {"French", "fr"}};
    for (const auto& [language, shown] : cases) {
        root->lenguage = language;
        run->Step();
        ASSERT_NE(image.picture, nullptr) << language;
        EXPECT_EQ(image.picture->name, shown) << language;
    }
}

TEST_F(LocalizedTextTest, TextMeshIsTranslatedOnceAndKeepsItsLanguage) {
    run->Step();
    root->lenguage = "French";
    auto make = [&] {
        engine::World::Construction building(run->GetWorld());
        engine::SceneObject& object = run->GetWorld().Create("sign");
        auto& mesh = object.Add<engine::TextMesh>();
        mesh.text = "Play";
        object.Add<localizeTextMesh>();
        return &mesh;
    };
    engine::TextMesh* mesh = make();
    EXPECT_EQ(mesh->text, "Jouer");
    root->lenguage = "German";
    run->Step();
    // Neither a step nor enabling again repeats the translation: the new language reaches only a
    // mesh that is created after the change.
    mesh->Object().SetActive(false);
    mesh->Object().SetActive(true);
    EXPECT_EQ(mesh->text, "Jouer");  // until its scene is built again
    EXPECT_EQ(make()->text, "Spielen");
}

}  // namespace
}  // namespace sobremesa::localization
