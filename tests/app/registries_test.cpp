/*
 * Checks the lookup tables that map ids to prefabs, pictures, names and music. They are built once
 * from lists and searched by exact id, and a miss gives null, an empty string or zero instead of
 * an error. The language table differs in that it is also stepped through by position, with the
 * caller holding the position.
 */
#include "app/registries.hpp"

#include <gtest/gtest.h>

namespace sobremesa::app {
namespace {

engine::Prefab Named(const char* name) { return engine::Prefab{name, [](engine::SceneObject&) {}}; }
// A single white pixel; the tests compare the picture's name, not its content.
engine::PicturePtr Pic(const char* name) { return engine::Share(engine::Picture::Solid(name, 1, 1, engine::Color::White())); }

TEST(TemplateRegistryTest, FirstExactIdWinsAndMissingIsNull) {
  // Ch_000 appears twice to show that the earlier entry hides the later one.
  const ModelsLoader models({{"Ch_000", Named("first")}, {"Ch_001", Named("b")}, {"Ch_000", Named("second")}});
  ASSERT_NE(models.Get("Ch_000"), nullptr);
  EXPECT_EQ(models.Get("Ch_000")->name, "first");
  EXPECT_EQ(models.Get("ch_000"), nullptr);  // case-sensitive
  EXPECT_EQ(models.Get("Ch_00"), nullptr);   // whole string
  EXPECT_EQ(models.Get(""), nullptr);
  EXPECT_EQ(CharacterLoader().Get("Ch_000"), nullptr);
}

TEST(CharacterDataLoaderTest, FieldsAndMissingValues) {
  // The pictures come in the order portrait, win, lose, tie; after the name and the speed follow
  // the win music and the lose music.
  const CharacterDataLoader data({{"Ch_002", Pic("portrait"), Pic("win"), Pic("lose"), Pic("tie"), "Lola", 1.25f,
                                   "Mu_020", "Mu_021"}});
  EXPECT_EQ(data.Get("Ch_002")->name, "portrait");
  EXPECT_EQ(data.GetNombre("Ch_002"), "Lola");
  EXPECT_FLOAT_EQ(data.GetSpeed("Ch_002"), 1.25f);
  EXPECT_EQ(data.GetMusicWin("Ch_002"), "Mu_020");
  EXPECT_EQ(data.GetMusicLose("Ch_002"), "Mu_021");
  // Only 0 and 1 select win and lose; every other number tried, even a negative one, gives the tie
  // picture.
  const std::pair<int, const char*> endImages[] = {{0, "win"}, {1, "lose"}, {2, "tie"}, {7, "tie"}, {-1, "tie"}};
  for (const auto& [type, name] : endImages) {
    ASSERT_NE(data.GetEndImage("Ch_002", type), nullptr) << type;
    EXPECT_EQ(data.GetEndImage("Ch_002", type)->name, name) << type;
  }
  EXPECT_EQ(data.Get("Ch_009"), nullptr);
  EXPECT_EQ(data.GetNombre("Ch_009"), "");
  // Zero also stands for an unknown id, so a caller cannot tell that from a stored speed of 0.
  EXPECT_EQ(data.GetSpeed("Ch_009"), 0.0f);
  EXPECT_EQ(data.GetMusicWin("Ch_009"), "");
  EXPECT_EQ(data.GetMusicLose("Ch_009"), "");
  EXPECT_EQ(data.GetEndImage("Ch_009", 0), nullptr);
}

TEST(IKLoaderTest, KeysSplitIntoExactlyTwoParts) {
  // Gm_000 is listed twice. The search stops at the first entry with that game, so Ch_004 in the
  // second cannot be reached, though the same id is found under Gm_001.
  const IKLoader rigs({{"Gm_000", {{"Ch_003", Named("rig3")}, {"Ch_001", Named("rig1")}}},
                       {"Gm_000", {{"Ch_004", Named("hidden")}}},
                       {"Gm_001", {{"Ch_004", Named("other game")}}}});
  EXPECT_EQ(IKKey(CHECKERS_GAME_ID, "Ch_003"), "Gm_000-Ch_003");
  struct Case {
    const char* key;
    const char* expected;  // nullptr: none
  };
  const Case cases[] = {
      {"Gm_000-Ch_003", "rig3"},  {"Gm_000-Ch_001", "rig1"},
      {"Gm_000", nullptr},        // no "-"
      {"Gm_000-Ch_003-x", nullptr},  // three parts
      {"Gm_000-Ch_004", nullptr},    // later entries of the same game are not searched
      {"Gm_001-Ch_004", "other game"},
      {"Gm_002-Ch_003", nullptr}, {"Gm_000-", nullptr}, {"-", nullptr}, {"", nullptr},
  };
  for (const Case& c : cases) {
    const engine::Prefab* rig = rigs.Get(c.key);
    if (c.expected) {
      ASSERT_NE(rig, nullptr) << c.key;
      EXPECT_EQ(rig->name, c.expected) << c.key;
    } else {
      EXPECT_EQ(rig, nullptr) << c.key;
    }
  }
}

TEST(LenguageLoaderTest, PositionsWrapAndGuards) {
  const LenguageLoader languages({{"English", Pic("en")}, {"French", Pic("fr")}, {"Spanish", Pic("es")},
                                  {"German", Pic("de")}});
  EXPECT_EQ(languages.GetPos("Spanish"), 2);
  EXPECT_EQ(languages.GetPos("Dutch"), -1);
  EXPECT_EQ(languages.Get(1)->GetName(), "French");
  EXPECT_EQ(languages.Get(4), nullptr);
  EXPECT_EQ(languages.Get(-1), nullptr);

  // Passed by reference and moved by the call. With four languages, next from 3 wraps to 0, and
  // previous from 0 wraps to 3.
  int pos = 3;
  ASSERT_NE(languages.GetNext(pos), nullptr);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(languages.Get(pos)->GetFlag()->name, "en");
  ASSERT_NE(languages.GetPrev(pos), nullptr);
  EXPECT_EQ(pos, 3);

  // A position outside the list is neither wrapped nor clamped: both calls return null and leave
  // it as it was.
  for (int outside : {-1, 4, 100}) {
    pos = outside;
    EXPECT_EQ(languages.GetNext(pos), nullptr);
    EXPECT_EQ(languages.GetPrev(pos), nullptr);
    EXPECT_EQ(pos, outside);
  }
  // In an empty table even position 0 is outside, so there is nothing to wrap to.
  pos = 0;
  EXPECT_EQ(LenguageLoader().GetNext(pos), nullptr);
  EXPECT_EQ(pos, 0);
}

}  // namespace
}  // namespace sobremesa::app
