// Validity scans and case conversion over mostly-ASCII and non-ASCII text.
#include <string>

#include "benchmark/benchmark.h"
#include "util/utf8/internal/unilib.h"
#include "util/utf8/internal/utf8statetable.h"

namespace {

std::string Text(bool ascii) {
  std::string unit = ascii ? "The quick brown fox jumps over the lazy dog. "
                           : "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1"
                             "\x82, \xE4\xB8\x96\xE7\x95\x8C! ";
  std::string text;
  while (text.size() < 64 * 1024) text += unit;
  return text;
}

void BM_StructurallyValid(benchmark::State& state) {
  std::string text = Text(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(UniLib::IsStructurallyValid(text));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_StructurallyValid)->Arg(1)->Arg(0);

void BM_InterchangeValid(benchmark::State& state) {
  std::string text = Text(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(UniLib::IsInterchangeValid(text));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_InterchangeValid)->Arg(1)->Arg(0);

void BM_ToLower(benchmark::State& state) {
  std::string text = Text(state.range(0));
  std::string out(text.size(), '\0');
  for (auto _ : state) {
    int consumed, filled, changed;
    UTF8ToLowerReplace(text, &out[0], out.size(), &consumed, &filled,
                       &changed, true, false, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ToLower)->Arg(1)->Arg(0);

}  // namespace
