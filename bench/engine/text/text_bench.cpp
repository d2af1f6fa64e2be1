// Speed of text: laying out a paragraph of about 200 characters in several
// scripts once its glyphs are in the atlas (what a user-interface text costs
// when it changes), and rasterizing glyphs that are not yet in the atlas.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/text/text_layout.hpp"
#include "engine/text/utf8.hpp"

namespace {

using namespace engine::text;

// 201 characters: Spanish, Turkish, Polish, Russian, Chinese, Japanese, Korean.
const std::string PARAGRAPH =
    "¿Listo? Elige un personaje y siéntate a la mesa, ¡buena suerte! Ğğİış çok güzel oyun. Zażółć gęślą jaźń teraz. "
    "Выберите персонажа и садитесь за стол, удачи! 选择一个角色坐到桌边。キャラクターを選んでください。"
    "캐릭터를 고르고 자리에 앉으세요.";

struct Quiet {
  engine::Log log;
  Quiet() { log.SetStderr(false); }
};

void LayoutWarmParagraph(benchmark::State& state) {
  Quiet quiet;
  FontLibrary fonts(quiet.log);
  TextStyle style;
  style.size = 18.0f;
  style.box.x = static_cast<float>(state.range(0));
  benchmark::DoNotOptimize(LayoutText(fonts, PARAGRAPH, style));  // warms the atlas
  std::size_t quads = 0;
  for (auto _ : state) {
    TextLayout layout = LayoutText(fonts, PARAGRAPH, style);
    quads = layout.quads.size();
    benchmark::DoNotOptimize(layout);
  }
  state.counters["characters"] = static_cast<double>(DecodeUtf8(PARAGRAPH).size());
  state.counters["quads"] = static_cast<double>(quads);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(DecodeUtf8(PARAGRAPH).size()));
}
BENCHMARK(LayoutWarmParagraph)->Arg(0)->Arg(400);

void MeasureWarmParagraph(benchmark::State& state) {
  Quiet quiet;
  FontLibrary fonts(quiet.log);
  const TextMeasurer measure = MakeMeasurer(fonts);
  benchmark::DoNotOptimize(measure(PARAGRAPH, 18.0f, 400.0f));
  for (auto _ : state) benchmark::DoNotOptimize(measure(PARAGRAPH, 18.0f, 400.0f));
}
BENCHMARK(MeasureWarmParagraph);

// Glyphs not yet in the atlas, per glyph (items per second): the atlas and the
// glyph cache are emptied before each round, the fonts stay open. A round is
// hundreds of glyphs so that making the atlas pages (4 MiB each) is spread
// over them as it is in use.
void RasterizeCold(benchmark::State& state, std::u32string characters, int pixelSize) {
  Quiet quiet;
  FontLibrary fonts(quiet.log);
  for (char32_t c : characters) fonts.GetGlyph(c, pixelSize);  // opens the faces, finds the fonts
  for (auto _ : state) {
    state.PauseTiming();
    fonts.Clear();
    state.ResumeTiming();
    for (char32_t c : characters) benchmark::DoNotOptimize(fonts.GetGlyph(c, pixelSize).advance);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(characters.size()));
}

// ASCII, Latin-1, Latin Extended-A and Cyrillic letters: 478 glyphs.
std::u32string Alphabets() {
  std::u32string s;
  for (char32_t c = U'!'; c <= U'~'; ++c) s.push_back(c);
  for (char32_t c = 0xA1; c <= 0x17F; ++c) {
    if (c != 0xAD) s.push_back(c);
  }
  for (char32_t c = 0x400; c <= 0x45F; ++c) s.push_back(c);
  return s;
}
// The first 1000 unified ideographs.
std::u32string Han() {
  std::u32string s;
  for (char32_t c = 0x4E00; c < 0x4E00 + 1000; ++c) s.push_back(c);
  return s;
}

BENCHMARK_CAPTURE(RasterizeCold, alphabets_18px, Alphabets(), 18)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RasterizeCold, alphabets_48px, Alphabets(), 48)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RasterizeCold, han_18px, Han(), 18)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RasterizeCold, han_48px, Han(), 48)->Unit(benchmark::kMillisecond);

// A new library up to its first glyph: fontconfig's sorted list, opening the first face.
void FirstGlyph(benchmark::State& state) {
  Quiet quiet;
  for (auto _ : state) {
    FontLibrary fonts(quiet.log);
    benchmark::DoNotOptimize(fonts.GetGlyph(U'A', 18).advance);
  }
}
BENCHMARK(FirstGlyph)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
