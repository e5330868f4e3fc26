// The universal preprocessor's tokeniser with its default todo over a long
// mixed-script text and over short interface sentences (one call per
// sentence, so that per-call costs show), beside cutting the same texts at
// spaces.
#include <string>
#include <vector>

#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "benchmark/benchmark.h"
#include "nlp/preproc/upp2/token.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"
#include "nlp/preproc/upp2/upp2_sample_texts_testing.h"

namespace {

using nlp::universal_preprocessor::MixedText;
using nlp::universal_preprocessor::SampleSentences;
using nlp::universal_preprocessor::ShortSentences;
using nlp::universal_preprocessor::TextToTokens;
using nlp::universal_preprocessor::Token;
using nlp::universal_preprocessor::UniversalPreprocessor2;

void BM_TokenizeDefaultTodo(benchmark::State& state) {
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  std::vector<Token> tokens;
  for (auto _ : state) {
    upp->Tokenize(MixedText(), &tokens);
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetBytesProcessed(state.iterations() * MixedText().size());
  state.counters["tokens"] = tokens.size();
}
BENCHMARK(BM_TokenizeDefaultTodo);

// The same without the word segmenter's model, which cuts the Han, kana and
// Thai runs: the tokeniser's own rules.
void BM_TokenizeWithoutWordSegmenter(benchmark::State& state) {
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  const std::string todo = absl::StrReplaceAll(
      UniversalPreprocessor2::GetDefaultTodo(), {{"segment:", ""}});
  std::vector<Token> tokens;
  for (auto _ : state) {
    upp->Tokenize(i18n::languages::UNKNOWN_LANGUAGE, todo, MixedText(),
                  &tokens);
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetBytesProcessed(state.iterations() * MixedText().size());
  state.counters["tokens"] = tokens.size();
}
BENCHMARK(BM_TokenizeWithoutWordSegmenter);

// Reference: cutting at spaces only.
void BM_TextToTokens(benchmark::State& state) {
  std::vector<Token> tokens;
  for (auto _ : state) {
    tokens.clear();
    TextToTokens(MixedText(), &tokens);
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetBytesProcessed(state.iterations() * MixedText().size());
  state.counters["tokens"] = tokens.size();
}
BENCHMARK(BM_TextToTokens);

// Reference: the same cut with absl::StrSplit, as TextToTokens was first
// written, so that figures stay comparable across changes to it.
void BM_StrSplitAtSpaces(benchmark::State& state) {
  std::vector<Token> tokens;
  for (auto _ : state) {
    tokens.clear();
    for (absl::string_view piece :
         absl::StrSplit(MixedText(), ' ', absl::SkipEmpty())) {
      tokens.emplace_back(piece);
    }
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetBytesProcessed(state.iterations() * MixedText().size());
  state.counters["tokens"] = tokens.size();
}
BENCHMARK(BM_StrSplitAtSpaces);

// The argument picks the language of ShortSentences(); items are sentences.
void SetSentenceCounters(benchmark::State& state,
                         const SampleSentences& group) {
  size_t bytes = 0;
  for (const std::string& sentence : group.sentences) bytes += sentence.size();
  state.SetLabel(group.name);
  state.SetItemsProcessed(state.iterations() * group.sentences.size());
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_TokenizeSentences(benchmark::State& state) {
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  const SampleSentences& group = ShortSentences()[state.range(0)];
  std::vector<Token> tokens;
  for (auto _ : state) {
    for (const std::string& sentence : group.sentences) {
      upp->Tokenize(group.language, sentence, &tokens);
      benchmark::DoNotOptimize(tokens.data());
    }
  }
  SetSentenceCounters(state, group);
}
BENCHMARK(BM_TokenizeSentences)->DenseRange(0, 4);

// Reference: the same sentences cut at spaces.
void BM_TextToTokensSentences(benchmark::State& state) {
  const SampleSentences& group = ShortSentences()[state.range(0)];
  std::vector<Token> tokens;
  for (auto _ : state) {
    for (const std::string& sentence : group.sentences) {
      tokens.clear();
      TextToTokens(sentence, &tokens);
      benchmark::DoNotOptimize(tokens.data());
    }
  }
  SetSentenceCounters(state, group);
}
BENCHMARK(BM_TextToTokensSentences)->DenseRange(0, 4);

}  // namespace
