#pragma once
// Fonts: finding font files (fontconfig, or a list of files and folders),
// choosing for each character a font that has it, rasterizing glyphs with
// FreeType into a glyph atlas, and the metrics that text layout needs.
//
// Which font draws a character, in order:
//   1. the font files and folders given in FontSources, in their order;
//   2. the system fonts that fontconfig sorts for the family, style and the
//      language of the text (a CJK font of the right region for Han
//      characters: simplified Chinese when no language is given);
//   3. none: the character is drawn as an empty box ("tofu").
// A missing font, a broken file or no fonts at all give a log line and boxes,
// never a failure.
//
// Sizes are in pixels (the em size). Not safe to use from several threads.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/text/glyph_atlas.hpp"

namespace engine::text {

struct FontSources {
  // Font files (.ttf, .otf, .ttc, .otc), every face of a collection, in order.
  std::vector<std::filesystem::path> files;
  // Every font file found in these folders (not their sub-folders), by name.
  std::vector<std::filesystem::path> folders;
  // Then the fonts that fontconfig knows.
  bool systemFonts = true;
};

struct FontOptions {
  std::string family = "DejaVu Sans";
  std::string style;  // fontconfig's style name ("Bold", "Oblique", ...); empty for the regular face
  FontSources sources;
  AtlasOptions atlas;
};

// One face of a font file.
struct FontFaceInfo {
  std::filesystem::path path;
  int index = 0;  // the face within a collection file
  std::string family;
  std::string style;
};

// Vertical metrics of a line, in pixels: the ascender above the baseline, the
// descender below it (positive), the distance between baselines.
struct LineMetrics {
  float ascender = 0.0f;
  float descender = 0.0f;
  float lineHeight = 0.0f;
};

// A glyph at one pixel size. Bitmap position relative to the pen on the
// baseline: `bearing.x` to the right, `bearing.y` up to the bitmap's top row.
// Characters that map to the same glyph of the same face share one Glyph.
struct Glyph {
  int face = -1;  // index into FontLibrary::Faces(); -1 for a box drawn for a missing character
  std::uint32_t glyphIndex = 0;
  int pixelSize = 0;
  float advance = 0.0f;
  IVec2 bearing{0, 0};
  IVec2 size{0, 0};
  AtlasSlot slot;          // page -1 when there is nothing to draw
  Vec2 uvMin{0.0f, 0.0f};  // texture coordinates of the bitmap's top-left corner on its page
  Vec2 uvMax{0.0f, 0.0f};  // ... and of its bottom-right corner (v grows downwards)
  bool missing = false;    // no font has the character: the bitmap is an empty box

  bool Visible() const { return slot.page >= 0 && size.x > 0 && size.y > 0; }
};

class FontLibrary {
 public:
  static constexpr int MIN_PIXEL_SIZE = 1;
  static constexpr int MAX_PIXEL_SIZE = 512;

  FontLibrary(Log& log, FontOptions options = {});
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The glyph that draws `codepoint` at `pixelSize` (clamped to MIN ...
  // MAX_PIXEL_SIZE) for text in `language` (a language tag such as "ja",
  // "zh-CN", or a name such as "Japanese", "ChineseSimplified"; empty for
  // none). Rasterized into the atlas the first time. The reference stays
  // valid until Clear() or the library's end.
  const Glyph& GetGlyph(char32_t codepoint, int pixelSize, std::string_view language = {});

  // The face that has `codepoint`, or none.
  std::optional<FontFaceInfo> FaceFor(char32_t codepoint, std::string_view language = {});

  // Kerning between two glyphs of the same face, in pixels (0 otherwise).
  float Kerning(const Glyph& left, const Glyph& right);

  // Line metrics of the first font (made-up ones when there is no font).
  LineMetrics Metrics(int pixelSize);

  // True when at least one font could be opened.
  bool HasFonts();
  // The faces tried so far; Glyph::face indexes this list.
  const std::vector<FontFaceInfo>& Faces() const;

  const GlyphAtlas& Atlas() const { return atlas_; }
  // The renderer has uploaded the page: see AtlasPage::changed.
  void MarkUploaded(std::size_t page) { atlas_.MarkUploaded(page); }
  // Empties the atlas and the glyph cache (e.g. when the UI scale changes).
  void Clear();

  // The installed faces of a family (and style, when given) that fontconfig
  // knows, by exact family name; empty when there are none or fontconfig has
  // no configuration.
  static std::vector<FontFaceInfo> SystemFaces(std::string_view family, std::string_view style = {});

  // Tells the language in the form used to choose fonts: "" for none,
  // otherwise a lower-case tag such as "ja", "ko", "zh-cn", "ru".
  static std::string NormalizeLanguage(std::string_view language);

 private:
  struct Impl;
  std::size_t MakeGlyph(int face, std::uint32_t glyphIndex, int pixelSize);
  std::size_t MissingGlyph(int pixelSize);
  std::size_t AddGlyph(Glyph glyph, const std::uint8_t* coverage, int pitch);
  int LanguageId(std::string_view language);

  Log& log_;
  FontOptions options_;
  std::unique_ptr<Impl> impl_;
  GlyphAtlas atlas_;
  std::deque<Glyph> glyphs_;
  // (language, size, codepoint) -> glyphs_ index.
  std::unordered_map<std::uint64_t, std::size_t> byCodepoint_;
  // The language of the last call and its id: layout asks with one language many times.
  std::string lastLanguage_;
  int lastLanguageId_ = 0;
  // (face, size, glyph index) -> glyphs_ index, shared by characters that map to one glyph.
  std::unordered_map<std::uint64_t, std::size_t> byGlyph_;
};

}  // namespace engine::text
