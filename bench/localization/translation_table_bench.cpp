// Reading the translation file and translating texts.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "localization/text_file.hpp"
#include "localization/translation_table.hpp"

namespace {

using sobremesa::localization::ReadTextFile;
using sobremesa::localization::TranslationTable;

std::string ShippedFile() {
    const auto file = ReadTextFile(SOBREMESA_SHIPPED_TRANSLATIONS);
    return file.text.value_or("");
}

// `rows` full rows of distinct keys, each cell about twenty bytes.
std::string SyntheticFile(std::int64_t rows) {
    std::string text;
    for (std::int64_t row = 0; row < rows; ++row) {
        text += "Scene text number " + std::to_string(row);
        for (int column = 1; column < 13; ++column) {
            text += "\tTranslation " + std::to_string(column) + " of " + std::to_string(row);
        }
        text += '\n';
    }
    return text;
}

void BM_ParseShippedFile(benchmark::State& state) {
    const std::string text = ShippedFile();
    if (text.empty()) {
        state.SkipWithError("the shipped translation file could not be read");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(TranslationTable::Parse(text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseShippedFile);

void BM_ParseRows(benchmark::State& state) {
    const std::string text = SyntheticFile(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(TranslationTable::Parse(text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetComplexityN(static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseRows)->RangeMultiplier(4)->Range(64, 16384)->Complexity(benchmark::oN);

// One row without tabs or line feeds: a single key of the whole input.
void BM_ParseOneLongLine(benchmark::State& state) {
    const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(TranslationTable::Parse(text));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseOneLongLine)->RangeMultiplier(4)->Range(1 << 12, 1 << 22)->Complexity(benchmark::oN);

void Localize(benchmark::State& state, const char* text) {
    const TranslationTable table = TranslationTable::Parse(ShippedFile());
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.Localize(text, "French"));
    }
}
// Found at once; not found; a two-line text, found through the first candidate
// after its spaces are removed; a two-line text found by none of the four.
BENCHMARK_CAPTURE(Localize, single_line_found, "Choose your character");
BENCHMARK_CAPTURE(Localize, single_line_missing, "Not a text of the file");
BENCHMARK_CAPTURE(Localize, two_lines_found, "Are you sure \r\n you want to exit?");
BENCHMARK_CAPTURE(Localize, two_lines_missing, "Are you quite sure\nyou want to exit?");

}  // namespace

BENCHMARK_MAIN();
