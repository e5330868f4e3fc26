// The Japanese tokenizer over the model generated from mecab-ipadic,
// parsing a long Japanese text in pieces of at most its input limit, beside
// ICU's dictionary-based word BreakIterator segmenting the same pieces.
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/japanese_tokenizer.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/reverse_dictionary_codec.h"
#include "unicode/brkiter.h"
#include "unicode/unistr.h"

namespace {

using ::i18n_yomira::tokenizer::JapaneseTokenizer;

// About 2000 bytes of everyday Japanese, cut into sentences.
const std::vector<std::string>& Sentences() {
  static const auto* const sentences = [] {
    const std::string paragraph =
        "今日は東京の学校で日本語の授業がありました。"
        "先生は新しい教科書を使って、漢字の読み方を説明しました。"
        "昼休みには友達と駅前の喫茶店でコーヒーを飲みました。"
        "午後は図書館で三百ページの本を読み、二千円の辞書を買いました。"
        "来週の月曜日には京都へ旅行に行く予定です。";
    auto* result = new std::vector<std::string>();
    for (int i = 0; i < 4; ++i) {
      size_t start = 0;
      for (size_t end; (end = paragraph.find("。", start)) != std::string::npos;
           start = end + 3) {
        result->push_back(paragraph.substr(start, end + 3 - start));
      }
    }
    return result;
  }();
  return *sentences;
}

size_t TotalBytes() {
  size_t bytes = 0;
  for (const std::string& sentence : Sentences()) bytes += sentence.size();
  return bytes;
}

void BM_JapaneseTokenizer(benchmark::State& state) {
  auto tokenizer = JapaneseTokenizer::Create(
      std::string(LW_TRANSLIT_JA_MODEL_DIR) + "/model.data",
      std::make_unique<i18n_yomira::tokenizer::ReverseDictionaryCodec>());
  if (!tokenizer.ok()) {
    state.SkipWithError("no generated model");
    return;
  }
  std::vector<i18n_yomira::tokenizer::Node> nodes;
  size_t segments = 0;
  for (auto _ : state) {
    for (const std::string& sentence : Sentences()) {
      (*tokenizer)->Parse(sentence, {}, &nodes);
      segments += nodes.size();
    }
  }
  benchmark::DoNotOptimize(segments);
  state.SetBytesProcessed(state.iterations() * TotalBytes());
}
BENCHMARK(BM_JapaneseTokenizer)->Unit(benchmark::kMicrosecond);

void BM_IcuWordBreakIterator(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(
      icu::BreakIterator::createWordInstance(icu::Locale("ja"), status));
  if (U_FAILURE(status)) {
    state.SkipWithError("no ICU word break iterator");
    return;
  }
  size_t segments = 0;
  for (auto _ : state) {
    for (const std::string& sentence : Sentences()) {
      const icu::UnicodeString text = icu::UnicodeString::fromUTF8(sentence);
      iterator->setText(text);
      for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE;
           end = iterator->next()) {
        ++segments;
      }
    }
  }
  benchmark::DoNotOptimize(segments);
  state.SetBytesProcessed(state.iterations() * TotalBytes());
}
BENCHMARK(BM_IcuWordBreakIterator)->Unit(benchmark::kMicrosecond);

}  // namespace
