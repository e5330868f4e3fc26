// Validity scans and case conversion over mostly-ASCII and non-ASCII text,
// beside what a user would write with ICU: a loop of its U8_NEXT decoder
// (which rejects what is not well-formed UTF-8) for the scans, with the
// same code-point test for interchange validity, and ucasemap_utf8ToLower
// for lower-casing.
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <cstdint>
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

// Decodes the whole text with ICU; `accept` judges each code point.
template <typename Accept>
bool IcuScan(const std::string& text, Accept accept) {
  const uint8_t* const bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0 || !accept(c)) return false;
  }
  return true;
}

void BM_IcuStructurallyValid(benchmark::State& state) {
  std::string text = Text(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(IcuScan(text, [](UChar32) { return true; }));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_IcuStructurallyValid)->Arg(1)->Arg(0);

void BM_InterchangeValid(benchmark::State& state) {
  std::string text = Text(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(UniLib::IsInterchangeValid(text));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_InterchangeValid)->Arg(1)->Arg(0);

void BM_IcuInterchangeValid(benchmark::State& state) {
  std::string text = Text(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(IcuScan(text, [](UChar32 c) {
      return UniLib::IsInterchangeValid(static_cast<int>(c));
    }));
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_IcuInterchangeValid)->Arg(1)->Arg(0);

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

void BM_IcuToLower(benchmark::State& state) {
  std::string text = Text(state.range(0));
  std::string out(text.size() * 2, '\0');
  UErrorCode status = U_ZERO_ERROR;
  UCaseMap* map = ucasemap_open("", 0, &status);
  if (U_FAILURE(status)) {
    state.SkipWithError("ucasemap_open failed");
    return;
  }
  for (auto _ : state) {
    status = U_ZERO_ERROR;
    benchmark::DoNotOptimize(ucasemap_utf8ToLower(
        map, &out[0], static_cast<int32_t>(out.size()), text.data(),
        static_cast<int32_t>(text.size()), &status));
    benchmark::DoNotOptimize(out.data());
  }
  ucasemap_close(map);
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_IcuToLower)->Arg(1)->Arg(0);

}  // namespace
