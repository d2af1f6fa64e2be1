/*
 * Turns a codepoint, pixel size and language into a glyph in the atlas, with the metrics to place
 * it. GetGlyph tries its cache, then Resolve walks the language's chain of faces until one has the
 * character; MakeGlyph renders it with FreeType, or MissingGlyph draws a box, and both store the
 * result through AddGlyph. Chains are built and faces opened on first use, given files ahead of
 * fontconfig's system fonts. A slot number stands for a face throughout, in chains, caches and
 * glyph keys, so slots are only appended and keep their numbers.
 */
#include "engine/text/font_library.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <system_error>
#include <tuple>
#include <utility>

#include "engine/text/utf8.hpp"

namespace engine::text {

namespace {

// Languages beyond this many distinct ones share the chain of "no language".
constexpr std::size_t MAX_LANGUAGES = 64;
// Keys of the missing-character box in the glyph cache have the top bit set;
// face numbers never reach it.
constexpr std::uint64_t MISSING_GLYPH_KEY = std::uint64_t{1} << 63;

// Fontconfig's configuration and font list, read once per process when the
// first library needs them. Every library enters the session in its
// constructor, so the session (a function-level static made then) ends after
// the last library that was alive at exit; it frees fontconfig only when no
// library still holds its character sets.
class FontconfigSession {
 public:
  static FontconfigSession& Get() {
    static FontconfigSession session;
    return session;
  }
  // A failed load is kept as null and not tried again; callers treat null as having no system
  // fonts.
  FcConfig* Config() {
    std::call_once(once_, [this] { config_ = FcInitLoadConfigAndFonts(); });
    return config_;
  }
  void Enter() { ++users_; }
  void Leave() { --users_; }

  ~FontconfigSession() {
    if (config_ && users_.load() == 0) {
      FcConfigDestroy(config_);
      FcFini();
    }
  }

 private:
  FontconfigSession() = default;
  std::once_flag once_;
  FcConfig* config_ = nullptr;
  std::atomic<int> users_{0};
};

// Ignores case, so "A.TTF" counts. Used for folder contents only; files given by name are tried
// whatever their extension.
bool IsFontFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc";
}

// Takes the first value, or an empty string when there is none. The text belongs to the pattern,
// so it is copied out before the pattern's font set is destroyed.
std::string FcString(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value != nullptr) {
    return reinterpret_cast<const char*>(value);
  }
  return {};
}

// The fontconfig language used for sorting: Han characters need a region, so
// no language means simplified Chinese (the one Chinese the game ships).
std::string SortLanguage(const std::string& normalized) { return normalized.empty() ? "zh-cn" : normalized; }

}  // namespace

// Holds the fontconfig and FreeType state: the known faces, the chain of faces for each language
// and the characters already resolved. `slots` and `infos` share one index, and so do `languages`
// and `chains`.
struct FontLibrary::Impl {
  struct Slot {
    FontFaceInfo info;
    FcCharSet* charset = nullptr;  // what fontconfig says the face has; null for given files
    FT_Face face = nullptr;
    bool tried = false;
    bool failed = false;
    int currentSize = 0;
  };

  Log& log;
  FT_Library freetype = nullptr;
  std::vector<Slot> slots;
  std::vector<FontFaceInfo> infos;
  // Keyed by path and face index, so a face reached through several chains has one slot and is
  // opened once.
  std::map<std::pair<std::string, int>, int> slotByFace;
  std::vector<int> givenSlots;
  bool givenLoaded = false;
  // Entry 0 is "no language"; unknown tags and those past the limit fall back to it.
  std::vector<std::string> languages{""};
  std::vector<std::optional<std::vector<int>>> chains{std::nullopt};
  // (language, codepoint) -> (slot, glyph index); slot -1 when no face has it.
  std::unordered_map<std::uint64_t, std::pair<int, std::uint32_t>> resolved;
  bool reportedNoFonts = false;
  bool reportedNoConfig = false;
  bool reportedAtlasFull = false;
  std::map<char32_t, bool> reportedMissing;
  std::size_t missingReports = 0;

  explicit Impl(Log& l) : log(l) {
    FontconfigSession::Get().Enter();
    // Without FreeType the library still works: Open refuses every slot, so each character
    // resolves to the box.
    if (FT_Init_FreeType(&freetype) != 0) {
      freetype = nullptr;
      log.Error("text: FreeType could not start; every character is drawn as an empty box");
    }
  }

  ~Impl() {
    // Faces go before the FreeType library that owns them, and the character sets before Leave,
    // after which the session may shut fontconfig down.
    for (Slot& s : slots) {
      if (s.face) FT_Done_Face(s.face);
      if (s.charset) FcCharSetDestroy(s.charset);
    }
    if (freetype) FT_Done_FreeType(freetype);
    FontconfigSession::Get().Leave();
  }

  // Returns the existing slot for a known face, leaving its details as they were. A given file
  // that fontconfig also lists therefore keeps its null charset and is asked directly for its
  // characters.
  int AddSlot(FontFaceInfo info, FcCharSet* charset) {
    auto key = std::make_pair(info.path.string(), info.index);
    if (auto it = slotByFace.find(key); it != slotByFace.end()) return it->second;
    Slot s;
    s.info = std::move(info);
    // The copy keeps the character set alive after SystemChain destroys the font set it came from.
    s.charset = charset ? FcCharSetCopy(charset) : nullptr;
    slots.push_back(std::move(s));
    infos.push_back(slots.back().info);
    const int id = static_cast<int>(slots.size()) - 1;
    slotByFace.emplace(std::move(key), id);
    return id;
  }

  // Opens the slot's face on first use; false (with one log line) when it cannot be used.
  bool Open(int id) {
    Slot& s = slots[static_cast<std::size_t>(id)];
    if (s.tried) return !s.failed;
    // Marked as failed up front, so each early return below leaves a lasting refusal and the file
    // is not opened or reported again.
    s.tried = true;
    s.failed = true;
    if (!freetype) return false;
    FT_Face face = nullptr;
    const FT_Error err = FT_New_Face(freetype, s.info.path.string().c_str(), s.info.index, &face);
    if (err != 0 || face == nullptr) {
      log.Warning("text: cannot open font '", s.info.path.string(), "' (face ", s.info.index, "), FreeType error ", err,
                  "; it is skipped");
      return false;
    }
    if (!FT_IS_SCALABLE(face)) {
      log.Warning("text: font '", s.info.path.string(), "' has no outlines (bitmap-only); it is skipped");
      // The face is not in the slot yet, so the destructor would miss it; each rejection has to
      // close it here.
      FT_Done_Face(face);
      return false;
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
      log.Warning("text: font '", s.info.path.string(), "' has no Unicode character map; it is skipped");
      FT_Done_Face(face);
      return false;
    }
    s.face = face;
    s.failed = false;
    // Given files arrive without names, so these come from the face itself. The copy in `infos` is
    // refreshed to match, as that is what FaceFor and Faces return.
    if (s.info.family.empty() && face->family_name) s.info.family = face->family_name;
    if (s.info.style.empty() && face->style_name) s.info.style = face->style_name;
    infos[static_cast<std::size_t>(id)] = s.info;
    return true;
  }

  void AddGivenFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      log.Error("text: font file '", path.string(), "' not found");
      return;
    }
    // The constructor has already reported this.
    if (!freetype) return;
    FT_Face probe = nullptr;
    // Face index -1 opens the file just to check its format and count its faces; a collection such
    // as a .ttc holds several.
    const FT_Error err = FT_New_Face(freetype, path.string().c_str(), -1, &probe);
    if (err != 0 || probe == nullptr) {
      log.Error("text: '", path.string(), "' is not a font FreeType can read (error ", err, ")");
      return;
    }
    const long faces = probe->num_faces;
    FT_Done_Face(probe);
    for (long i = 0; i < faces && i < 256; ++i) {
      givenSlots.push_back(AddSlot(FontFaceInfo{path, static_cast<int>(i), "", ""}, nullptr));
    }
  }

  // Runs once per library, when the first chain is built. Files come before folders, and this
  // order is the order of preference in every chain.
  void LoadGiven(const FontSources& sources) {
    if (givenLoaded) return;
    givenLoaded = true;
    for (const auto& file : sources.files) AddGivenFile(file);
    for (const auto& folder : sources.folders) {
      std::error_code ec;
      if (!std::filesystem::is_directory(folder, ec)) {
        log.Warning("text: font folder '", folder.string(), "' not found");
        continue;
      }
      std::vector<std::filesystem::path> found;
      // The error_code forms keep an unreadable folder from throwing; files found before an error
      // are still used.
      for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (it->is_regular_file(fileEc) && IsFontFile(it->path())) found.push_back(it->path());
      }
      if (ec) log.Warning("text: cannot read font folder '", folder.string(), "': ", ec.message());
      // Directory order is unspecified; sorting makes the choice of face repeatable.
      std::sort(found.begin(), found.end());
      if (found.empty()) log.Warning("text: no font files in folder '", folder.string(), "'");
      for (const auto& file : found) AddGivenFile(file);
    }
  }

  // Asks fontconfig for its scalable fonts, best match first for the family, style and language,
  // and gives each one a slot. Faces are not opened here, so a long list costs little.
  std::vector<int> SystemChain(const FontOptions& options, const std::string& language) {
    std::vector<int> chain;
    FcConfig* config = FontconfigSession::Get().Config();
    if (!config) {
      if (!reportedNoConfig) log.Error("text: fontconfig could not load its configuration; no system fonts");
      reportedNoConfig = true;
      return chain;
    }
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return chain;
    if (!options.family.empty()) {
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(options.family.c_str()));
    }
    if (!options.style.empty()) {
      FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(options.style.c_str()));
    }
    const std::string sortLanguage = SortLanguage(language);
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(sortLanguage.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the sort: the first applies the configuration's rules
    // and aliases, the second fills in what the pattern leaves open.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps fonts that add no new characters to those before them, so the chain still has
    // alternatives when an earlier face cannot be opened.
    FcFontSet* set = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!set) return chain;
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      const std::string file = FcString(font, FC_FILE);
      if (file.empty()) continue;
      FcBool scalable = FcTrue;
      // The pattern's scalable flag is a preference in sorting, not a filter, so bitmap fonts are
      // dropped here.
      if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
      int index = 0;
      FcPatternGetInteger(font, FC_INDEX, 0, &index);
      FcCharSet* charset = nullptr;
      FcPatternGetCharSet(font, FC_CHARSET, 0, &charset);
      chain.push_back(AddSlot(FontFaceInfo{file, index, FcString(font, FC_FAMILY), FcString(font, FC_STYLE)}, charset));
    }
    FcFontSetDestroy(set);
    return chain;
  }

  // Numbers languages in the order they are first seen: "german" and "de_AT" both normalize to
  // "de" and share one number. A new language gets an empty chain entry at once to keep the two
  // lists in step.
  int LanguageId(std::string_view language) {
    const std::string normalized = FontLibrary::NormalizeLanguage(language);
    for (std::size_t i = 0; i < languages.size(); ++i) {
      if (languages[i] == normalized) return static_cast<int>(i);
    }
    if (languages.size() >= MAX_LANGUAGES) return 0;
    languages.push_back(normalized);
    chains.emplace_back(std::nullopt);
    return static_cast<int>(languages.size()) - 1;
  }

  // Builds a language's chain the first time and keeps it, even when it is empty, so fontconfig is
  // not searched again for that language.
  const std::vector<int>& Chain(int language, const FontOptions& options) {
    auto& chain = chains[static_cast<std::size_t>(language)];
    if (chain) return *chain;
    LoadGiven(options.sources);
    std::vector<int> built = givenSlots;
    if (options.sources.systemFonts) {
      for (int id : SystemChain(options, languages[static_cast<std::size_t>(language)])) {
        // A face that was also given by file stays at its earlier, preferred place.
        if (std::find(built.begin(), built.end(), id) == built.end()) built.push_back(id);
      }
    }
    if (built.empty() && !reportedNoFonts) {
      reportedNoFonts = true;
      log.Error("text: no fonts found for family '", options.family,
                "'; every character is drawn as an empty box (install fonts-dejavu-core and fonts-noto-cjk, or "
                "give font files)");
    }
    chain = std::move(built);
    return *chain;
  }

  // Finds the first face in the chain with a real glyph for the codepoint. The answer is cached
  // per language, as the same Han character may come from different faces in Japanese and Chinese.
  std::pair<int, std::uint32_t> Resolve(char32_t codepoint, int language, const FontOptions& options) {
    const std::uint64_t key = (static_cast<std::uint64_t>(language) << 32) | codepoint;
    if (auto it = resolved.find(key); it != resolved.end()) return it->second;
    std::pair<int, std::uint32_t> found{-1, 0};
    for (int id : Chain(language, options)) {
      Slot& s = slots[static_cast<std::size_t>(id)];
      // Skips a face fontconfig says lacks the character, without opening its file. Faces with no
      // charset go straight to the question below.
      if (s.charset && !FcCharSetHasChar(s.charset, codepoint)) continue;
      if (!Open(id)) continue;
      const FT_UInt index = FT_Get_Char_Index(slots[static_cast<std::size_t>(id)].face, codepoint);
      // Index 0 is the font's own "not defined" glyph, so it counts as not found.
      if (index != 0) {
        found = {id, index};
        break;
      }
    }
    // Space and control characters are not reported. Each codepoint is reported once across all
    // languages, and 16 reports are the limit, so text in an unsupported script cannot flood the
    // log.
    if (found.first < 0 && codepoint > 0x20 && missingReports < 16 && !reportedMissing[codepoint]) {
      reportedMissing[codepoint] = true;
      ++missingReports;
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(codepoint));
      log.Warning("text: no font has ", hex, "; it is drawn as an empty box",
                  missingReports == 16 ? " (further missing characters are not reported)" : "");
    }
    // Failures are stored too, so a missing character does not walk the whole chain each time.
    resolved.emplace(key, found);
    return found;
  }

  // The first face of the chain without a language that opens.
  int PrimarySlot(const FontOptions& options) {
    for (int id : Chain(0, options)) {
      if (Open(id)) return id;
    }
    return -1;
  }
};

// Members are built in the order the class declares them, so options_ has to be declared before
// atlas_, which reads it. No font is searched for yet; that waits for the first request.
FontLibrary::FontLibrary(Log& log, FontOptions options)
    : log_(log), options_(std::move(options)), impl_(std::make_unique<Impl>(log)), atlas_(options_.atlas) {}

FontLibrary::~FontLibrary() = default;

// Reduces a language name or locale tag to a short lower-case code, or to an empty string when it
// is not understood. "ja_JP.UTF-8" becomes "ja-jp" and then "ja"; "English" becomes "en" through
// the table.
std::string FontLibrary::NormalizeLanguage(std::string_view language) {
  static const std::pair<std::string_view, std::string_view> NAMES[] = {
      {"english", "en"},
      {"french", "fr"},
      {"italian", "it"},
      {"spanish", "es"},
      {"german", "de"},
      {"portuguese", "pt"},
      {"chinesesimplified", "zh-cn"},
      {"chinese", "zh-cn"},
      {"chinesetraditional", "zh-tw"},
      {"korean", "ko"},
      {"japanese", "ja"},
      {"turkish", "tr"},
      {"polish", "pl"},
      {"russian", "ru"},
  };
  std::string tag;
  for (char c : language) {
    if (c == '.' || c == '@') break;  // "ja_JP.UTF-8", "sr_RS@latin"
    if (c == '_') c = '-';
    const auto u = static_cast<unsigned char>(c);
    // Anything but letters and separators rejects the whole tag, so "es-419" gives an empty
    // string.
    if (!std::isalpha(u) && c != '-') return {};
    tag.push_back(static_cast<char>(std::tolower(u)));
  }
  if (tag.empty()) return {};
  // Full names are matched before the length check below, which would refuse them.
  for (const auto& [name, code] : NAMES) {
    if (tag == name) return std::string(code);
  }
  const std::string primary = tag.substr(0, tag.find('-'));
  if (primary.size() < 2 || primary.size() > 3) return {};
  // Chinese keeps its region because it decides the glyph shapes: "zh_Hant_HK" gives "zh-tw"
  // through its script, "zh-HK" stays "zh-hk", and the rest becomes "zh-cn".
  if (primary == "zh") {
    const std::string rest = tag.size() > 3 ? tag.substr(3) : "";
    if (rest == "tw" || rest == "hant" || rest.rfind("hant-", 0) == 0) return "zh-tw";
    if (rest == "hk" || rest == "mo") return "zh-" + rest;
    return "zh-cn";
  }
  // Regions matter only for Chinese; "ja-JP" chooses the same fonts as "ja".
  return primary;
}

// Lists installed faces that match the family, and the style if one is given. This queries
// fontconfig alone: it adds no slots and changes no chain.
std::vector<FontFaceInfo> FontLibrary::SystemFaces(std::string_view family, std::string_view style) {
  std::vector<FontFaceInfo> faces;
  FcConfig* config = FontconfigSession::Get().Config();
  if (!config || family.empty()) return faces;
  FcPattern* pattern = FcPatternCreate();
  const std::string familyName(family);
  const std::string styleName(style);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName.c_str()));
  if (!styleName.empty()) FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(styleName.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_STYLE, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (!set) return faces;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    const std::string file = FcString(font, FC_FILE);
    if (file.empty()) continue;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    faces.push_back(FontFaceInfo{file, index, FcString(font, FC_FAMILY), FcString(font, FC_STYLE)});
  }
  FcFontSetDestroy(set);
  // Ordered by path and then face index, so the result does not depend on fontconfig's listing
  // order.
  std::sort(faces.begin(), faces.end(), [](const FontFaceInfo& a, const FontFaceInfo& b) {
    return std::tie(a.path, a.index) < std::tie(b.path, b.index);
  });
  return faces;
}

// Two caches work in turn: byCodepoint_ answers repeated requests, and byGlyph_ lets languages
// that resolve to the same face share one rendered glyph. Sizes out of range are clamped, and
// surrogates or too large codepoints become the replacement character, before any key is made.
const Glyph& FontLibrary::GetGlyph(char32_t codepoint, int pixelSize, std::string_view language) {
  pixelSize = std::clamp(pixelSize, MIN_PIXEL_SIZE, MAX_PIXEL_SIZE);
  if (codepoint > MAX_CODEPOINT || (codepoint >= 0xD800 && codepoint <= 0xDFFF)) codepoint = REPLACEMENT_CHARACTER;
  const int lang = LanguageId(language);
  // The codepoint takes the low 21 bits, the size the 10 above and the language the rest: language
  // 1, size 32 and 'A' give 1 << 31 | 32 << 21 | 65. Sizes must stay below 1024 to keep the parts
  // apart.
  const std::uint64_t key = (static_cast<std::uint64_t>(lang) << 31) | (static_cast<std::uint64_t>(pixelSize) << 21) |
                            static_cast<std::uint64_t>(codepoint);
  if (auto it = byCodepoint_.find(key); it != byCodepoint_.end()) return glyphs_[it->second];
  const auto [slot, index] = impl_->Resolve(codepoint, lang, options_);
  const std::size_t at = slot < 0 ? MissingGlyph(pixelSize) : MakeGlyph(slot, index, pixelSize);
  byCodepoint_.emplace(key, at);
  return glyphs_[at];
}

int FontLibrary::LanguageId(std::string_view language) {
  if (language.empty()) return 0;
  // Text usually asks for one language many times in a row, so remembering the last one saves
  // normalizing it for each character.
  if (language != lastLanguage_) {
    lastLanguage_ = std::string(language);
    lastLanguageId_ = impl_->LanguageId(language);
  }
  return lastLanguageId_;
}

// Stores a glyph and, if it has any area, its coverage in the atlas; returns its index in glyphs_.
// The coverage is needed only during this call. A space has no area but is stored for its advance.
std::size_t FontLibrary::AddGlyph(Glyph glyph, const std::uint8_t* coverage, int pitch) {
  if (glyph.size.x > 0 && glyph.size.y > 0) {
    if (auto slot = atlas_.Reserve(glyph.size.x, glyph.size.y)) {
      glyph.slot = *slot;
      atlas_.WriteCoverage(glyph.slot, coverage, pitch);
      const auto& opts = atlas_.Options();
      const float w = static_cast<float>(opts.pageWidth);
      const float h = static_cast<float>(opts.pageHeight);
      // A slot at x = 10 and 20 wide on a page 256 wide gets u from 10/256 to 30/256.
      glyph.uvMin = Vec2(static_cast<float>(slot->rect.x) / w, static_cast<float>(slot->rect.y) / h);
      glyph.uvMax = Vec2(static_cast<float>(slot->rect.x + slot->rect.width) / w,
                         static_cast<float>(slot->rect.y + slot->rect.height) / h);
    } else if (!impl_->reportedAtlasFull) {
      impl_->reportedAtlasFull = true;
      log_.Warning("text: the glyph atlas has no room for a ", glyph.size.x, " x ", glyph.size.y, " glyph (",
                   atlas_.PageCount(), " pages of ", atlas_.Options().pageWidth, " x ", atlas_.Options().pageHeight,
                   "); such glyphs are left out until the atlas is cleared");
    }
  }
  // Stored even when the atlas had no room, so later requests find this entry instead of trying to
  // reserve space again before Clear.
  glyphs_.push_back(glyph);
  return glyphs_.size() - 1;
}

// One box per pixel size serves all missing characters.
std::size_t FontLibrary::MissingGlyph(int pixelSize) {
  const std::uint64_t key = MISSING_GLYPH_KEY | (static_cast<std::uint64_t>(pixelSize) << 32);
  if (auto it = byGlyph_.find(key); it != byGlyph_.end()) return it->second;
  // An empty box standing on the baseline, a little narrower than its advance.
  const float px = static_cast<float>(pixelSize);
  Glyph glyph;
  glyph.face = -1;
  glyph.pixelSize = pixelSize;
  glyph.missing = true;
  // At 48 px the box is 24 x 34 with an advance of 29, a left bearing of 2 and a stroke of 3. The
  // lower limits keep a tiny box at least 2 x 3.
  glyph.size = IVec2(std::max(2, static_cast<int>(std::lround(0.5f * px))),
                     std::max(3, static_cast<int>(std::lround(0.7f * px))));
  glyph.advance = static_cast<float>(std::max(glyph.size.x + 1, static_cast<int>(std::lround(0.6f * px))));
  glyph.bearing = IVec2((static_cast<int>(glyph.advance) - glyph.size.x) / 2, glyph.size.y);
  const int stroke = std::max(1, pixelSize / 16);
  std::vector<std::uint8_t> box(static_cast<std::size_t>(glyph.size.x) * static_cast<std::size_t>(glyph.size.y), 0);
  for (int y = 0; y < glyph.size.y; ++y) {
    for (int x = 0; x < glyph.size.x; ++x) {
      const bool edge = x < stroke || y < stroke || x >= glyph.size.x - stroke || y >= glyph.size.y - stroke;
      if (edge) box[static_cast<std::size_t>(y * glyph.size.x + x)] = 255;
    }
  }
  const std::size_t at = AddGlyph(glyph, box.data(), glyph.size.x);
  byGlyph_.emplace(key, at);
  return at;
}

// Renders one glyph of a face at a pixel size and converts its bitmap to 8-bit coverage. Resolve
// must have chosen the face, since that is what opened it.
std::size_t FontLibrary::MakeGlyph(int face, std::uint32_t glyphIndex, int pixelSize) {
  // Face from bit 42, size from bit 32, glyph index below; the same limit of 1024 on sizes
  // applies.
  const std::uint64_t key = (static_cast<std::uint64_t>(face) << 42) | (static_cast<std::uint64_t>(pixelSize) << 32) |
                            static_cast<std::uint64_t>(glyphIndex);
  if (auto it = byGlyph_.find(key); it != byGlyph_.end()) return it->second;
  auto& slot = impl_->slots[static_cast<std::size_t>(face)];
  FT_Face ftFace = slot.face;
  // The box is stored under this glyph's own key, so the failure is logged once and not retried
  // until Clear.
  auto fail = [&](const char* what, FT_Error err) {
    log_.Warning("text: cannot ", what, " glyph ", glyphIndex, " of '", slot.info.path.string(), "' at ", pixelSize,
                 " px (FreeType error ", err, "); it is drawn as an empty box");
    const std::size_t at = MissingGlyph(pixelSize);
    byGlyph_.emplace(key, at);
    return at;
  };
  // A FreeType face has one current size, shared by all its glyphs, so it is set again only when
  // it changes.
  if (slot.currentSize != pixelSize) {
    if (const FT_Error err = FT_Set_Pixel_Sizes(ftFace, 0, static_cast<FT_UInt>(pixelSize)); err != 0) {
      return fail("size", err);
    }
    slot.currentSize = pixelSize;
  }
  if (const FT_Error err = FT_Load_Glyph(ftFace, glyphIndex, FT_LOAD_TARGET_LIGHT); err != 0) {
    return fail("load", err);
  }
  FT_GlyphSlot g = ftFace->glyph;
  // A font may supply an embedded bitmap for this size, which is already drawn; outlines still
  // need rendering.
  if (g->format != FT_GLYPH_FORMAT_BITMAP) {
    if (const FT_Error err = FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL); err != 0) return fail("render", err);
  }
  Glyph glyph;
  glyph.face = face;
  glyph.glyphIndex = glyphIndex;
  glyph.pixelSize = pixelSize;
  // FreeType gives advances in 1/64 pixel: 640 means 10 pixels.
  glyph.advance = static_cast<float>(g->advance.x) / 64.0f;
  glyph.bearing = IVec2(g->bitmap_left, g->bitmap_top);
  const FT_Bitmap& bm = g->bitmap;
  glyph.size = IVec2(static_cast<int>(bm.width), static_cast<int>(bm.rows));
  std::vector<std::uint8_t> coverage;
  const std::uint8_t* rows = nullptr;
  int pitch = 0;
  if (glyph.size.x > 0 && glyph.size.y > 0 && bm.buffer != nullptr) {
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      // FreeType's rows may run bottom-up (negative pitch): start at the top row either way.
      rows = bm.pitch >= 0 ? bm.buffer : bm.buffer + static_cast<std::ptrdiff_t>(-bm.pitch) * (glyph.size.y - 1);
      // The usual 256-level bitmap is read straight from the face's glyph slot. That memory lasts
      // until the next load on this face, so AddGlyph must run before it.
      pitch = bm.pitch;
      // Fewer grey levels are stretched to 0 ... 255: with 16 levels, 8 becomes 8 * 255 / 15 = 136
      // and 15 becomes 255.
      if (bm.num_grays != 256 && bm.num_grays > 1) {
        coverage.resize(static_cast<std::size_t>(glyph.size.x * glyph.size.y));
        for (int y = 0; y < glyph.size.y; ++y) {
          for (int x = 0; x < glyph.size.x; ++x) {
            const int v = rows[static_cast<std::ptrdiff_t>(y) * pitch + x];
            coverage[static_cast<std::size_t>(y * glyph.size.x + x)] =
                static_cast<std::uint8_t>(std::min(255, v * 255 / (bm.num_grays - 1)));
          }
        }
        rows = coverage.data();
        pitch = glyph.size.x;
      }
    } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO || bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
      coverage.resize(static_cast<std::size_t>(glyph.size.x * glyph.size.y));
      const std::uint8_t* top =
          bm.pitch >= 0 ? bm.buffer : bm.buffer + static_cast<std::ptrdiff_t>(-bm.pitch) * (glyph.size.y - 1);
      for (int y = 0; y < glyph.size.y; ++y) {
        const std::uint8_t* row = top + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < glyph.size.x; ++x) {
          // Mono rows pack eight pixels a byte, highest bit first: x = 10 is bit 0x20 of byte 1.
          // Colour bitmaps give only their alpha, the fourth byte, so they take the text's colour.
          const std::uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO
                                     ? static_cast<std::uint8_t>((row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0)
                                     : row[x * 4 + 3];
          coverage[static_cast<std::size_t>(y * glyph.size.x + x)] = v;
        }
      }
      rows = coverage.data();
      pitch = glyph.size.x;
    } else {
      return fail("convert the bitmap of", 0);
    }
  } else {
    // Nothing to draw, as for a space; the zero size makes AddGlyph leave the atlas alone while
    // the advance is kept.
    glyph.size = IVec2(0, 0);
  }
  const std::size_t at = AddGlyph(glyph, rows, pitch);
  byGlyph_.emplace(key, at);
  return at;
}

// Uses the same cached choice as GetGlyph, so it names the face that would draw the character,
// without rendering it.
std::optional<FontFaceInfo> FontLibrary::FaceFor(char32_t codepoint, std::string_view language) {
  const int lang = LanguageId(language);
  const auto [slot, index] = impl_->Resolve(codepoint, lang, options_);
  (void)index;
  if (slot < 0) return std::nullopt;
  return impl_->infos[static_cast<std::size_t>(slot)];
}

// The adjustment between two glyphs, negative when they move closer. Pairs from different faces or
// sizes, and missing-character boxes, have none. Font units are scaled by hand: -150 at 32 px with
// 2048 units per em is -2.34, rounded to -2.
float FontLibrary::Kerning(const Glyph& left, const Glyph& right) {
  if (left.face < 0 || left.face != right.face || left.pixelSize != right.pixelSize) return 0.0f;
  FT_Face face = impl_->slots[static_cast<std::size_t>(left.face)].face;
  if (!face || !FT_HAS_KERNING(face) || face->units_per_EM == 0) return 0.0f;
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(face, left.glyphIndex, right.glyphIndex, FT_KERNING_UNSCALED, &delta) != 0) return 0.0f;
  // Whole pixels keep glyphs on the pixel grid, like the hinted advances.
  return std::round(static_cast<float>(delta.x) * static_cast<float>(left.pixelSize) /
                    static_cast<float>(face->units_per_EM));
}

// Line measures come from the first usable face of the chain without a language, so line spacing
// stays the same whatever language or fallback face the characters use.
LineMetrics FontLibrary::Metrics(int pixelSize) {
  pixelSize = std::clamp(pixelSize, MIN_PIXEL_SIZE, MAX_PIXEL_SIZE);
  const float px = static_cast<float>(pixelSize);
  const int primary = impl_->PrimarySlot(options_);
  LineMetrics m;
  if (primary < 0) {
    // With no usable face the measures are fixed shares of the size: at 20 px, 16 above the
    // baseline, 4 below and 24 per line.
    m.ascender = std::round(0.8f * px);
    m.descender = std::round(0.2f * px);
    m.lineHeight = std::round(1.2f * px);
    return m;
  }
  FT_Face face = impl_->slots[static_cast<std::size_t>(primary)].face;
  const float scale = px / static_cast<float>(face->units_per_EM > 0 ? face->units_per_EM : 1000);
  m.ascender = std::ceil(static_cast<float>(face->ascender) * scale);
  // FreeType's descender is negative below the baseline; here it becomes a positive distance.
  m.descender = std::ceil(static_cast<float>(-face->descender) * scale);
  // Lines are at least as high as ascender plus descender. At 20 px with 2048 units per em, 1900,
  // -500 and a height of 2300 give 19, 5 and 23, so the line height becomes 24.
  m.lineHeight = std::max(std::ceil(static_cast<float>(face->height) * scale), m.ascender + m.descender);
  return m;
}

// The first call may be slow, as it builds the chain and opens faces until one works.
bool FontLibrary::HasFonts() { return impl_->PrimarySlot(options_) >= 0; }

// The faces met so far, in slot order. The list grows as chains are built and includes faces that
// could not be opened.
const std::vector<FontFaceInfo>& FontLibrary::Faces() const { return impl_->infos; }

// These go together: the two maps hold indices into glyphs_, and the glyphs hold places in the
// atlas. References from GetGlyph end here. Faces, chains and resolved characters stay, so glyphs
// are rendered again without a new font search.
void FontLibrary::Clear() {
  atlas_.Clear();
  glyphs_.clear();
  byCodepoint_.clear();
  byGlyph_.clear();
}

}  // namespace engine::text
