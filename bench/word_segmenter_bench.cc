// The word segmenter for translation over a long mixed Chinese and Thai
// text, beside ICU's dictionary-based word break iterator on the same text.
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/kelp/components/segmentation/mobile/segmenter_for_translate.h"
#include "nlp/kelp/mobile/sentence.pb.h"
#include "unicode/brkiter.h"
#include "unicode/locid.h"
#include "unicode/unistr.h"

namespace {

const std::string& Text() {
  static const std::string* const text = [] {
    const std::string unit =
        "我们今天在北京学习中文，明天去上海参观博物馆。"
        "ภาษาไทยเป็นภาษาที่ไม่มีการเว้นวรรคระหว่างคำ "
        "这个问题非常重要，我们需要认真讨论。"
        "ประเทศไทยมีอาหารอร่อยหลายอย่าง ";
    auto* text = new std::string;
    while (text->size() < 16 * 1024) *text += unit;
    return text;
  }();
  return *text;
}

void BM_SegmenterForTranslate(benchmark::State& state) {
  const nlp_kelp::mobile::SegmenterForTranslate segmenter;
  std::vector<nlp_kelp::mobile::Token*> tokens;
  size_t words = 0;
  for (auto _ : state) {
    segmenter.Tokenize(Text(), &tokens);
    words = tokens.size();
    benchmark::DoNotOptimize(tokens.data());
  }
  for (auto* token : tokens) delete token;
  state.SetBytesProcessed(state.iterations() * Text().size());
  state.counters["words"] = words;
}
BENCHMARK(BM_SegmenterForTranslate)->Unit(benchmark::kMillisecond);

// Reference: ICU's word boundaries (dictionaries for Chinese and Thai),
// including the conversion to and from UTF-16.
void BM_IcuWordBreakIterator(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createWordInstance(icu::Locale("zh"), status));
  if (U_FAILURE(status)) {
    state.SkipWithError("no ICU word break iterator");
    return;
  }
  size_t words = 0;
  std::vector<std::string> pieces;
  for (auto _ : state) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(Text());
    iterator->setText(text);
    pieces.clear();
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE;
         start = end, end = iterator->next()) {
      if (iterator->getRuleStatus() == UBRK_WORD_NONE) continue;
      pieces.emplace_back();
      text.tempSubStringBetween(start, end).toUTF8String(pieces.back());
    }
    words = pieces.size();
    benchmark::DoNotOptimize(pieces.data());
  }
  state.SetBytesProcessed(state.iterations() * Text().size());
  state.counters["words"] = words;
}
BENCHMARK(BM_IcuWordBreakIterator)->Unit(benchmark::kMillisecond);

}  // namespace
