// The fixed character normaliser over a long mixed text (Japanese kana with
// separate voicing marks, Arabic with vowel marks, full-width forms), and
// ICU's NFKC normaliser over the same text as the reference: its
// normalizeUTF8, UTF-8 to UTF-8 as a user would call it, and beside it the
// round trip through UTF-16.
#include <malloc.h>

#include <string>

#include "absl/strings/string_view.h"
#include "benchmark/benchmark.h"
#include "nlp/preproc/internal/unicode_normalizer.h"
#include "unicode/bytestream.h"
#include "unicode/normalizer2.h"
#include "unicode/unistr.h"

namespace {

constexpr size_t kTextBytes = 1 << 20;

// Both sides allocate megabyte strings in every iteration. glibc moves its
// mmap and trim thresholds with the largest block freed so far, so that a
// figure would depend on what ran before it (page faults on every
// iteration, or none); fixed thresholds keep every block on the heap.
const bool kFixedMallocThresholds =
    mallopt(M_MMAP_THRESHOLD, 64 << 20) == 1 &&
    mallopt(M_TRIM_THRESHOLD, 256 << 20) == 1;

const std::string& MixedText() {
  static const std::string* text = [] {
    const absl::string_view unit =
        "ｶﾞｷﾞ かﾞぱ テレビ を 見る。 "
        "مَرْحَبًا بِكُمْ ١٢٣ "
        "ＡＢＣ　ｆｕｌｌ－ｗｉｄｔｈ！ "
        "plain ASCII text, with “quotes” — and ﬁ ligatures. ";
    auto* text = new std::string;
    while (text->size() + unit.size() <= kTextBytes) {
      text->append(unit.data(), unit.size());
    }
    return text;
  }();
  return *text;
}

void BM_NormalizeString(benchmark::State& state) {
  const std::string& text = MixedText();
  for (auto _ : state) {
    std::string normal = nlp::UnicodeNormalizer::NormalizeString(text);
    benchmark::DoNotOptimize(normal);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_NormalizeString);

// ICU's NFKC normaliser; null, with the benchmark skipped, without data.
const icu::Normalizer2* IcuNfkc(benchmark::State& state) {
  UErrorCode error = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(error);
  if (U_FAILURE(error)) {
    state.SkipWithError("no NFKC data");
    return nullptr;
  }
  return nfkc;
}

void BM_IcuNfkcNormalizeUtf8(benchmark::State& state) {
  const std::string& text = MixedText();
  const icu::Normalizer2* nfkc = IcuNfkc(state);
  if (nfkc == nullptr) return;
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out;
    icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
    nfkc->normalizeUTF8(0, icu::StringPiece(text.data(), text.size()), sink,
                        nullptr, status);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_IcuNfkcNormalizeUtf8);

void BM_IcuNfkc(benchmark::State& state) {
  const std::string& text = MixedText();
  const icu::Normalizer2* nfkc = IcuNfkc(state);
  if (nfkc == nullptr) return;
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString normal =
        nfkc->normalize(icu::UnicodeString::fromUTF8(
                            icu::StringPiece(text.data(), text.size())),
                        status);
    std::string out;
    normal.toUTF8String(out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_IcuNfkc);

}  // namespace
