// The Japanese tokenizer over the model generated from mecab-ipadic,
// parsing a long Japanese text in pieces of at most its input limit, beside
// MeCab over Debian's compiled mecab-ipadic (what a user would pick for
// morphological analysis) and ICU's dictionary-based word BreakIterator
// segmenting the same pieces.
#include <iconv.h>
#include <mecab.h>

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

// Debian's compiled mecab-ipadic is in EUC-JP; its users hand it EUC-JP
// text, so the sentences are converted once, outside the timing.
std::string ToEucJp(const std::string& utf8) {
  iconv_t cd = iconv_open("EUC-JP", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
  std::string out(utf8.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* dst = out.data();
  size_t out_left = out.size();
  const size_t converted = iconv(cd, &in, &in_left, &dst, &out_left);
  iconv_close(cd);
  if (converted == static_cast<size_t>(-1)) return std::string();
  out.resize(out.size() - out_left);
  return out;
}

void BM_MecabIpadic(benchmark::State& state) {
  std::unique_ptr<MeCab::Tagger> tagger(
      MeCab::createTagger("-d " MECAB_IPADIC_DIR));
  if (tagger == nullptr) {
    state.SkipWithError("no MeCab dictionary at " MECAB_IPADIC_DIR);
    return;
  }
  std::vector<std::string> sentences;
  for (const std::string& sentence : Sentences()) {
    sentences.push_back(ToEucJp(sentence));
    if (sentences.back().empty()) {
      state.SkipWithError("no EUC-JP conversion");
      return;
    }
  }
  size_t segments = 0;
  for (auto _ : state) {
    for (const std::string& sentence : sentences) {
      for (const MeCab::Node* node =
               tagger->parseToNode(sentence.data(), sentence.size());
           node != nullptr; node = node->next) {
        ++segments;
      }
    }
  }
  benchmark::DoNotOptimize(segments);
  state.SetBytesProcessed(state.iterations() * TotalBytes());
}
BENCHMARK(BM_MecabIpadic)->Unit(benchmark::kMicrosecond);

}  // namespace
