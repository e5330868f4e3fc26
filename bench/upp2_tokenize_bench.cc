// The universal preprocessor's tokeniser with its default todo over a long
// mixed-script text, beside cutting the same text at spaces.
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "nlp/preproc/upp2/token.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"

namespace {

using nlp::universal_preprocessor::TextToTokens;
using nlp::universal_preprocessor::Token;
using nlp::universal_preprocessor::UniversalPreprocessor2;

const std::string& Text() {
  static const std::string* const text = [] {
    const std::string unit =
        "\xE2\x80\x9CThe price (in USD) is $12.50, isn't it?\xE2\x80\x9D "
        "she asked on 2023-05-01 at 10:30. Mail bob@example.com or see "
        "https://example.com/a?b=c. \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5"
        "\xD1\x82, \xE4\xB8\x96\xE7\x95\x8C\xE4\xBD\xA0\xE5\xA5\xBD! "
        "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85 \xEF\xBC\xA1\xEF"
        "\xBC\xA2\xEF\xBC\xA3 \xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8"
        "\xAA\xE0\xB8\x94\xE0\xB8\xB5 :-) well-known U.S. 3/4 ";
    auto* text = new std::string;
    while (text->size() < 16 * 1024) *text += unit;
    return text;
  }();
  return *text;
}

void BM_TokenizeDefaultTodo(benchmark::State& state) {
  const UniversalPreprocessor2* upp = UniversalPreprocessor2::GetSingleton();
  std::vector<Token> tokens;
  for (auto _ : state) {
    upp->Tokenize(Text(), &tokens);
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetBytesProcessed(state.iterations() * Text().size());
  state.counters["tokens"] = tokens.size();
}
BENCHMARK(BM_TokenizeDefaultTodo);

// Reference: cutting at spaces only.
void BM_TextToTokens(benchmark::State& state) {
  std::vector<Token> tokens;
  for (auto _ : state) {
    tokens.clear();
    TextToTokens(Text(), &tokens);
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetBytesProcessed(state.iterations() * Text().size());
  state.counters["tokens"] = tokens.size();
}
BENCHMARK(BM_TextToTokens);

}  // namespace
