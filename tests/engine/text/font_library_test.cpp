/*
 * Checks how characters become glyphs: which face FaceFor picks for a character and a language,
 * what GetGlyph draws into the atlas pages, and what is drawn when no face has the character. Most
 * tests build their own FontLibrary on the fixture's log and then read the captured lines as well
 * as the glyphs, because missing fonts and a full atlas are reported there while the calls still
 * return something usable. Many expectations name DejaVu Sans or the Noto CJK faces, so those must
 * be installed. Tests that need a known list of faces turn the system fonts off and give files or
 * folders instead.
 */
#include "engine/text/font_library.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/platform/headless/headless_runner.hpp"
#include "engine/text/utf8.hpp"

namespace engine::text {
namespace {

// Sum of the alpha of a glyph's pixels on its page.
long Ink(const FontLibrary& fonts, const Glyph& g) {
  // The glyph must have a slot. An empty one has page -1, which the cast would turn into a huge
  // index.
  const Picture& pic = fonts.Atlas().Page(static_cast<std::size_t>(g.slot.page)).picture;
  long sum = 0;
  for (int y = 0; y < g.size.y; ++y) {
    for (int x = 0; x < g.size.x; ++x) {
      // At gives alpha from 0 to 1, so this rounds it back to its byte: 200 / 255 becomes 200
      // again. A fully covered 10 x 10 glyph sums to 25500.
      sum += static_cast<long>(pic.At(g.slot.rect.x + x, g.slot.rect.y + y).a * 255.0f + 0.5f);
    }
  }
  return sum;
}

class SystemFonts : public testing::Test {
 protected:
  Log log;
  // Members are initialized in the order they are declared, so log must stay above this line,
  // which calls it.
  std::shared_ptr<LogCapture> logged = log.Capture();
  void SetUp() override { log.SetStderr(false); }
};

// An empty language means that the caller gives no hint, and the library has to choose a face from
// the character alone.
struct FallbackCase {
  const char* name;
  std::string text;
  std::string language;
  std::string family;  // part of the family name every character must come from
};

class Fallback : public SystemFonts, public testing::WithParamInterface<FallbackCase> {};

TEST_P(Fallback, EveryCharacterComesFromTheExpectedFont) {
  const FallbackCase& c = GetParam();
  FontLibrary fonts(log);
  for (char32_t ch : DecodeUtf8(c.text)) {
    if (ch == U' ') continue;
    auto face = fonts.FaceFor(ch, c.language);
    // This has to be an ASSERT, since the next check reads through face.
    ASSERT_TRUE(face) << c.name << ": no font for U+" << std::hex << static_cast<unsigned>(ch);
    // Part of the name is enough, so a case with just "CJK" accepts any regional face, while "CJK
    // JP" insists on the Japanese one.
    EXPECT_NE(face->family.find(c.family), std::string::npos)
        << c.name << ": U+" << std::hex << static_cast<unsigned>(ch) << " from '" << face->family << "' (" << face->path
        << ")";
    // FaceFor only tells which face would be used. This goes on to make the glyph and checks that
    // it isn't the box for missing characters.
    EXPECT_FALSE(fonts.GetGlyph(ch, 20, c.language).missing) << c.name;
  }
  EXPECT_FALSE(logged->Contains("no font has")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, Fallback,
                         testing::Values(FallbackCase{"Turkish", "Ğğİış çÇöÖüÜ", "", "DejaVu Sans"},
                                         FallbackCase{"Polish", "ąęłńóśźż ĄĘŁŃÓŚŹŻ", "pl", "DejaVu Sans"},
                                         FallbackCase{"Cyrillic", "Привет Жж Ёё", "Russian", "DejaVu Sans"},
                                         FallbackCase{"Latin", "Hola, ¿qué tal? àéîõü ß", "", "DejaVu Sans"},
                                         FallbackCase{"Han without a language", "漢字", "", "CJK SC"},
                                         FallbackCase{"Han simplified Chinese", "汉字", "ChineseSimplified", "CJK SC"},
                                         FallbackCase{"Han Japanese", "漢字", "ja", "CJK JP"},
                                         FallbackCase{"Kana", "かなカナ", "Japanese", "CJK JP"},
                                         FallbackCase{"Kana without a language", "かな", "", "CJK"},
                                         FallbackCase{"Hangul", "한글", "ko-KR", "CJK KR"},
                                         FallbackCase{"Hangul without a language", "한글", "", "CJK"}),
                         [](const testing::TestParamInfo<FallbackCase>& p) {
                           // gtest allows just letters, digits and underscores here, so "Han
                           // Japanese" becomes "Han_Japanese".
                           std::string n = p.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

// Every character of the shipped translations, in the language of its column,
// has a font: nothing the game says is drawn as boxes.
TEST_F(SystemFonts, EveryShippedTranslationHasItsGlyphs) {
  std::ifstream file(SOBREMESA_SHIPPED_TRANSLATIONS, std::ios::binary);
  ASSERT_TRUE(file) << SOBREMESA_SHIPPED_TRANSLATIONS;
  FontLibrary fonts(log);
  std::string row;
  std::vector<std::string> languages;
  std::size_t checked = 0;
  while (std::getline(file, row)) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    // Cuts the row at its tabs. For "a, tab, b" the loop stores "a" and moves from to 2, and the
    // line after the loop stores the "b" that no tab follows. Empty cells are kept, so columns
    // stay lined up with the header.
    for (std::size_t tab; (tab = row.find('\t', from)) != std::string::npos; from = tab + 1) {
      cells.push_back(row.substr(from, tab - from));
    }
    cells.push_back(row.substr(from));
    // The first row is the header. Its cells are passed to FaceFor below as language names, so
    // they must be spellings that the library understands.
    if (languages.empty()) {
      languages = cells;
      ASSERT_EQ(languages.size(), 13u);
      continue;
    }
    // Column 0 is not a translation and is skipped. Both bounds are needed, as a row can have
    // fewer or more cells than the header.
    for (std::size_t column = 1; column < cells.size() && column < languages.size(); ++column) {
      for (char32_t c : DecodeUtf8(cells[column])) {
        // Skips control characters, such as the carriage return that getline leaves at the end of
        // a CRLF row, as well as spaces and the byte order mark.
        if (c < 0x20 || c == U' ' || c == 0xFEFF) continue;
        ASSERT_NE(c, REPLACEMENT_CHARACTER) << "bad UTF-8 in " << languages[column];
        EXPECT_TRUE(fonts.FaceFor(c, languages[column]))
            << languages[column] << ": no font for U+" << std::hex << static_cast<unsigned>(c);
        ++checked;
      }
    }
  }
  // Without this an empty or wrongly split file would pass with nothing checked.
  EXPECT_GT(checked, 1000u);
  EXPECT_FALSE(logged->Contains("no font has"));
}

TEST_F(SystemFonts, GlyphsOfEveryScriptRasterizeWithInk) {
  FontLibrary fonts(log);
  ASSERT_TRUE(fonts.HasFonts());
  for (char32_t ch : DecodeUtf8("AgĞıŁżЖя漢字かな한글")) {
    const Glyph& g = fonts.GetGlyph(ch, 24);
    // Stops here for a glyph without pixels, because Ink needs its slot.
    ASSERT_TRUE(g.Visible()) << std::hex << static_cast<unsigned>(ch);
    EXPECT_FALSE(g.missing);
    EXPECT_GT(g.advance, 4.0f);
    // 48 is twice the requested size, which leaves room for wide or tall shapes but catches a
    // wrong scale.
    EXPECT_LE(g.size.x, 48);
    EXPECT_LE(g.size.y, 48);
    // Real outlines: a good share of the bitmap is ink, and not all of it (that would be a box).
    const long ink = Ink(fonts, g);
    // The ink of a solid block of this size. For a 12 x 18 glyph it is 55080, so the real ink must
    // lie between 5508 and 49572.
    const long area = static_cast<long>(g.size.x) * g.size.y * 255;
    EXPECT_GT(ink, area / 10) << std::hex << static_cast<unsigned>(ch);
    EXPECT_LT(ink, area * 9 / 10) << std::hex << static_cast<unsigned>(ch);
    // Texture coordinates match the slot.
    const auto& opts = fonts.Atlas().Options();
    // The uvs must span the glyph's own pixels without the padding around them, or neighbouring
    // space would be drawn too.
    EXPECT_FLOAT_EQ(g.uvMin.x * static_cast<float>(opts.pageWidth), static_cast<float>(g.slot.rect.x));
    EXPECT_FLOAT_EQ(g.uvMax.y * static_cast<float>(opts.pageHeight), static_cast<float>(g.slot.rect.y + g.size.y));
  }
  // 'g' reaches below the baseline, 'A' does not.
  EXPECT_LT(fonts.GetGlyph(U'g', 24).bearing.y, fonts.GetGlyph(U'g', 24).size.y);
  // bearing.y is the height of the top edge above the baseline. When it equals the bitmap's height
  // the glyph stands on the baseline, and when it is smaller the rest hangs below.
  EXPECT_EQ(fonts.GetGlyph(U'A', 24).bearing.y, fonts.GetGlyph(U'A', 24).size.y);
  // The space has an advance and nothing to draw.
  const Glyph& space = fonts.GetGlyph(U' ', 24);
  EXPECT_FALSE(space.Visible());
  EXPECT_GT(space.advance, 0.0f);
  EXPECT_EQ(logged->Count(LogLevel::Warning) + logged->Count(LogLevel::Error), 0u);
}

TEST_F(SystemFonts, GlyphsAreMadeOnceAndSizesDiffer) {
  FontLibrary fonts(log);
  const Glyph& a = fonts.GetGlyph(U'W', 16);
  // Copied as a number, because the page's own counter goes up with later writes.
  const std::uint64_t generation = fonts.Atlas().Page(0).generation;
  // Compares addresses: the second request must return the very same glyph, not an equal one made
  // again.
  EXPECT_EQ(&fonts.GetGlyph(U'W', 16), &a);
  EXPECT_EQ(fonts.Atlas().Page(0).generation, generation);  // no new pixels
  const Glyph& big = fonts.GetGlyph(U'W', 48);
  // The size is three times larger, so asking for more than twice the width leaves room for
  // rounding.
  EXPECT_GT(big.size.x, a.size.x * 2);
  EXPECT_GT(fonts.Atlas().Page(0).generation, generation);
  // Out-of-range sizes are clamped, not refused.
  EXPECT_EQ(fonts.GetGlyph(U'W', 0).pixelSize, FontLibrary::MIN_PIXEL_SIZE);
  // Both ends are covered: 0 is raised to the minimum and 100000 lowered to the maximum.
  EXPECT_EQ(fonts.GetGlyph(U'W', 100000).pixelSize, FontLibrary::MAX_PIXEL_SIZE);
  // The regional forms of one Han character are different glyphs.
  EXPECT_NE(fonts.GetGlyph(U'漢', 16, "ja").face, fonts.GetGlyph(U'漢', 16, "zh-CN").face);

  // Clearing drops the pages, so the next request must draw the glyph again rather than return one
  // whose pixels are gone.
  fonts.Clear();
  EXPECT_EQ(fonts.Atlas().PageCount(), 0u);
  EXPECT_TRUE(fonts.GetGlyph(U'W', 16).Visible());
}

TEST_F(SystemFonts, KerningTightensPairsThatHaveIt) {
  FontLibrary fonts(log);
  // These references are used after more glyphs are made, so the library must not move a glyph it
  // has already handed out.
  const Glyph& a = fonts.GetGlyph(U'A', 32);
  const Glyph& v = fonts.GetGlyph(U'V', 32);
  const Glyph& h = fonts.GetGlyph(U'H', 32);
  // Kerning is added to the distance between two glyphs: negative pulls the pair together, and 0
  // leaves the plain advance.
  EXPECT_LT(fonts.Kerning(a, v), 0.0f);
  EXPECT_EQ(fonts.Kerning(h, h), 0.0f);
  // Glyphs of different faces are never kerned.
  EXPECT_EQ(fonts.Kerning(a, fonts.GetGlyph(U'漢', 32)), 0.0f);
}

TEST_F(SystemFonts, MetricsScaleWithTheSize) {
  FontLibrary fonts(log);
  const LineMetrics small = fonts.Metrics(10);
  const LineMetrics large = fonts.Metrics(40);
  EXPECT_GT(small.ascender, 0.0f);
  EXPECT_GT(small.descender, 0.0f);
  // The descender is a positive distance below the baseline, so the two parts add up to the least
  // height a line needs.
  EXPECT_GE(small.lineHeight, small.ascender + small.descender);
  // Size 40 is four times size 10, and so an error of one pixel from rounding the small height
  // would grow to four.
  EXPECT_NEAR(large.lineHeight, small.lineHeight * 4.0f, 4.0f);
}

TEST_F(SystemFonts, FindsTheFacesOfAFamilyAndStyle) {
  const auto all = FontLibrary::SystemFaces("DejaVu Sans");
  ASSERT_GE(all.size(), 2u);
  // rfind with position 0 tests for a prefix, so related families such as DejaVu Sans Mono are
  // accepted too.
  for (const FontFaceInfo& f : all) EXPECT_EQ(f.family.rfind("DejaVu Sans", 0), 0u) << f.family;
  const auto bold = FontLibrary::SystemFaces("DejaVu Sans", "Bold");
  ASSERT_FALSE(bold.empty());
  EXPECT_LT(bold.size(), all.size());
  std::filesystem::path boldFile;
  for (const FontFaceInfo& f : bold) {
    EXPECT_NE(f.style.find("Bold"), std::string::npos) << f.style;
    // Other styles, such as Bold Oblique, also contain "Bold", so the plain bold face is told
    // apart by its file name.
    if (f.path.filename() == "DejaVuSans-Bold.ttf") boldFile = f.path;
  }
  ASSERT_FALSE(boldFile.empty());
  EXPECT_TRUE(FontLibrary::SystemFaces("No Such Family Anywhere").empty());
  // An empty family name finds nothing; it doesn't mean every face.
  EXPECT_TRUE(FontLibrary::SystemFaces("").empty());
  // A library asked for the bold style draws with the bold face.
  FontOptions options;
  options.style = "Bold";
  FontLibrary fonts(log, options);
  EXPECT_EQ(fonts.FaceFor(U'A')->path, boldFile);
  // CJK collections list their faces with their index.
  const auto korean = FontLibrary::SystemFaces("Noto Sans CJK KR", "Regular");
  ASSERT_FALSE(korean.empty());
  // One collection file holds several faces, so the path alone doesn't identify a face. An index
  // above 0 shows that the Korean one isn't the first in its file.
  EXPECT_GT(korean[0].index, 0);
}

TEST(FontLanguage, NormalizesTagsAndNames) {
  // Each pair is an input and its normalized form. Case, separators and an encoding suffix don't
  // matter. The region is dropped except for Chinese, where it selects the forms of the
  // characters, and plain "zh" counts as simplified. Input that is no known language gives an
  // empty string, the same as no hint.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"ja", "ja"},
      {"ja_JP.UTF-8", "ja"},
      {"Japanese", "ja"},
      {"KO-kr", "ko"},
      {"Korean", "ko"},
      {"zh", "zh-cn"},
      {"zh-Hans", "zh-cn"},
      {"zh_CN", "zh-cn"},
      {"zh-TW", "zh-tw"},
      {"zh-Hant", "zh-tw"},
      {"zh-HK", "zh-hk"},
      {"ChineseSimplified", "zh-cn"},
      {"Turkish", "tr"},
      {"Russian", "ru"},
      {"pl", "pl"},
      {"x", ""},
      {"12", ""},
      {"ja;rm -rf", ""},
      {"ChineseTraditional", "zh-tw"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(FontLibrary::NormalizeLanguage(in), out) << in;
}

// A font file found through fontconfig, for the tests that list files themselves.
std::filesystem::path DejaVuSans() {
  // A silent log of its own keeps this lookup out of the lines that a calling test captures.
  Log log;
  log.SetStderr(false);
  FontLibrary fonts(log);
  auto face = fonts.FaceFor(U'A');
  // Gives an empty path when no face has the letter.
  return face ? face->path : std::filesystem::path();
}

TEST_F(SystemFonts, GivenFilesOnlyLeaveOtherScriptsAsBoxes) {
  const auto dejavu = DejaVuSans();
  ASSERT_FALSE(dejavu.empty());
  FontOptions options;
  options.sources.files = {dejavu};
  options.sources.systemFonts = false;
  FontLibrary fonts(log, options);
  ASSERT_TRUE(fonts.HasFonts());
  EXPECT_EQ(fonts.FaceFor(U'ğ')->path, dejavu);
  EXPECT_FALSE(fonts.FaceFor(U'漢'));
  const Glyph& box = fonts.GetGlyph(U'漢', 20);
  EXPECT_TRUE(box.missing);
  EXPECT_TRUE(box.Visible());
  // -1 marks a glyph that belongs to no face.
  EXPECT_EQ(box.face, -1);
  EXPECT_GT(box.advance, 0.0f);
  EXPECT_TRUE(logged->Contains("no font has U+6F22"));
  // One box for every missing character of a size.
  EXPECT_EQ(&fonts.GetGlyph(U'字', 20), &box);
  // The list holds just the given file, which shows that no system font slipped in.
  EXPECT_EQ(fonts.Faces().size(), 1u);
}

TEST_F(SystemFonts, FontFolderIsSearchedAndOtherFilesIgnored) {
  TemporaryFolder folder("sobremesa-fonts");
  // The copy has another name, so the family checked below must come from the font's data and not
  // from its file name.
  std::filesystem::copy_file(DejaVuSans(), folder.Path() / "b.ttf");
  std::ofstream(folder.Path() / "notes.txt") << "not a font";
  FontOptions options;
  options.sources.folders = {folder.Path()};
  options.sources.systemFonts = false;
  FontLibrary fonts(log, options);
  ASSERT_TRUE(fonts.HasFonts());
  ASSERT_EQ(fonts.Faces().size(), 1u);
  EXPECT_EQ(fonts.Faces()[0].path.filename(), "b.ttf");
  EXPECT_EQ(fonts.Faces()[0].family, "DejaVu Sans");
}

TEST_F(SystemFonts, GivenFilesComeBeforeSystemFonts) {
  // A CJK face listed first draws Latin letters too.
  FontLibrary probe(log);
  // Asks a default library for a CJK file, so that the test needs no fixed path.
  const auto cjk = probe.FaceFor(U'漢');
  ASSERT_TRUE(cjk);
  FontOptions options;
  options.sources.files = {cjk->path};
  FontLibrary fonts(log, options);
  EXPECT_EQ(fonts.FaceFor(U'A')->path, cjk->path);
  EXPECT_GT(fonts.Faces().size(), 2u);  // a collection brings all its faces, then the system's follow
}

TEST_F(SystemFonts, NoUsableFontGivesBoxesAndClearLogLines) {
  TemporaryFolder folder("sobremesa-fonts");
  const auto junk = folder.Path() / "broken.ttf";
  // The unnamed stream is closed at the end of this statement, so the text is on disk before the
  // library opens the file.
  std::ofstream(junk) << "this is not a font file at all";
  FontOptions options;
  // Three sources that fail in different ways: a missing file, a file that is no font, and a
  // missing folder. Each must get its own log line, and none may stop the others from being tried.
  options.sources.files = {folder.Path() / "missing.ttf", junk};
  options.sources.folders = {folder.Path() / "no-such-folder"};
  options.sources.systemFonts = false;
  FontLibrary fonts(log, options);
  EXPECT_FALSE(fonts.HasFonts());
  EXPECT_TRUE(logged->Contains("missing.ttf' not found"));
  EXPECT_TRUE(logged->Contains("broken.ttf' is not a font"));
  EXPECT_TRUE(logged->Contains("no-such-folder' not found"));
  EXPECT_EQ(logged->Count("no fonts found"), 1u);
  const Glyph& g = fonts.GetGlyph(U'A', 30);
  EXPECT_TRUE(g.missing);
  EXPECT_TRUE(g.Visible());
  // The box is really drawn into the atlas, so text stays visible even without a font.
  EXPECT_GT(Ink(fonts, g), 0);
  // Line metrics must stay usable without a face, or lines of boxes would have no height to be
  // laid out with.
  const LineMetrics m = fonts.Metrics(30);
  EXPECT_GT(m.ascender, 0.0f);
  EXPECT_GE(m.lineHeight, m.ascender + m.descender);
  // Asking again neither logs again nor fails.
  fonts.GetGlyph(U'B', 30);
  EXPECT_EQ(logged->Count("no fonts found"), 1u);
}

// fontconfig that knows no fonts (a machine without font packages): boxes, one
// clear line, no failure. Run in a fresh process, since fontconfig's
// configuration is read once per process.
TEST(FontsWithoutSystemFonts, DrawBoxesAndSaySo) {
  // This style starts the test program anew for the statement below. A plain fork would inherit
  // the fontconfig state that earlier tests have already loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool ok = false;
        {
          TemporaryFolder folder("sobremesa-fontconfig");
          std::filesystem::create_directories(folder.Path() / "fonts");
          std::ofstream(folder.Path() / "fonts.conf")
              << "<?xml version=\"1.0\"?><fontconfig><dir>" << (folder.Path() / "fonts").string() << "</dir><cachedir>"
              << (folder.Path() / "cache").string() << "</cachedir></fontconfig>";
          setenv("FONTCONFIG_FILE", (folder.Path() / "fonts.conf").c_str(), 1);
          Log log;
          log.SetStderr(false);
          auto logged = log.Capture();
          FontLibrary fonts(log);
          const Glyph& g = fonts.GetGlyph(U'A', 20);
          fonts.GetGlyph(U'B', 20);
          ok = !fonts.HasFonts() && g.missing && g.Visible() && logged->Count("no fonts found") == 1 &&
               FontLibrary::SystemFaces("DejaVu Sans").empty();
        }  // the folder is removed before exiting
        std::fprintf(stderr, ok ? "boxes drawn\n" : "unexpected\n");
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "boxes drawn");
}

TEST_F(SystemFonts, SmallAtlasGrowsPagesThenLeavesGlyphsOutWithAWarning) {
  FontOptions options;
  // Pages of 64 x 64 with one pixel of padding, and at most three of them. A full 28 x 28 glyph
  // takes 30 x 30 with its padding, so four fit on a page and twelve in all, fewer than the 24
  // characters below.
  options.atlas = AtlasOptions{64, 64, 1, 3};
  FontLibrary fonts(log, options);
  const std::u32string text = DecodeUtf8("漢字かなカナ한글日本語中文조선말東西南北春夏秋冬");
  int visible = 0;
  int leftOut = 0;
  for (char32_t ch : text) {
    const Glyph& g = fonts.GetGlyph(ch, 28);
    // A glyph that found no room comes back without pixels rather than as an error.
    if (g.Visible()) {
      ++visible;
      EXPECT_LT(g.slot.page, 3);
    } else {
      ++leftOut;
      EXPECT_GT(g.advance, 0.0f);  // it still takes its place in a line
    }
  }
  EXPECT_EQ(fonts.Atlas().PageCount(), 3u);
  EXPECT_GT(visible, 6);
  EXPECT_GT(leftOut, 0);
  // Many glyphs are left out, but the warning is logged once.
  EXPECT_EQ(logged->Count("glyph atlas has no room"), 1u);
}

}  // namespace
}  // namespace engine::text
