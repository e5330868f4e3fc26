// Decoding the demo package's test sentences (the first words of the
// dictionaries' usage examples) with the phrase-based decoder's Decode2
// against the exhaustive reference scorer, which enumerates every monotone
// path of the same inputs: the tokens and phrase tables the engine gives
// the decoder, captured once from the demo package.
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/str_split.h"
#include "benchmark/benchmark.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "nlp/pagelight/decoder/pagelight_decoder_testing.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"

namespace {

namespace md = ::translating::native_app::mergeddict;

// One direction of the demo package with the decoder inputs of its test
// sentences.
struct Direction {
  md::MergedDictState state;
  std::vector<pagelight_testing::DecodeCall> calls;
};

struct DemoInputs {
  Direction directions[2];  // from English, from German
};

const DemoInputs& Inputs() {
  static const DemoInputs* const inputs = [] {
    auto* demo = new DemoInputs;
    RegisterPagelightDecoderFactory(
        &pagelight_testing::RecordingDecoder::Factory);
    const std::string prefix = std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict";
    CHECK(md::LoadDictionary(prefix, "en", "de", "25",
                             &demo->directions[0].state));
    CHECK(md::LoadDictionary(prefix, "de", "en", "25",
                             &demo->directions[1].state));
    std::ifstream in(LW_DEMO_SENTENCES);
    CHECK(in) << LW_DEMO_SENTENCES;
    for (std::string line; std::getline(in, line);) {
      const std::vector<std::string> fields = absl::StrSplit(line, '\t');
      CHECK_EQ(fields.size(), 2u) << line;
      Direction& direction = demo->directions[fields[0] == "en" ? 0 : 1];
      std::string output;
      md::TranslateOneSentencePB(direction.state,
                                 direction.state.decoders[0].get(), fields[1],
                                 &output);
      for (auto& call : pagelight_testing::RecordingDecoder::TakeCalls()) {
        direction.calls.push_back(std::move(call));
      }
    }
    RegisterPagelightDecoderFactory(&PagelightDecoder::Create);
    return demo;
  }();
  return *inputs;
}

void BM_Decode2(benchmark::State& state) {
  const DemoInputs& inputs = Inputs();
  std::vector<std::unique_ptr<PagelightDecoder>> decoders;
  for (const Direction& direction : inputs.directions) {
    auto decoder = PagelightDecoder::Create(direction.state.decoder_options);
    CHECK(decoder.ok()) << decoder.status();
    decoders.push_back(*std::move(decoder));
  }
  int64_t sentences = 0;
  for (auto _ : state) {
    for (int d = 0; d < 2; ++d) {
      for (const auto& call : inputs.directions[d].calls) {
        benchmark::DoNotOptimize(
            decoders[d]->Decode2(call.tokens, call.phrases, false));
        ++sentences;
      }
    }
  }
  state.SetItemsProcessed(sentences);
}
BENCHMARK(BM_Decode2)->Unit(benchmark::kMillisecond);

void BM_ExhaustiveReference(benchmark::State& state) {
  const DemoInputs& inputs = Inputs();
  int64_t sentences = 0;
  for (auto _ : state) {
    for (const Direction& direction : inputs.directions) {
      pagelight_testing::ReferenceScorer reference(
          direction.state.decoder_options.mode_options.at(pagelight::TEXT),
          direction.state.decoder_options.lm);
      for (const auto& call : direction.calls) {
        benchmark::DoNotOptimize(
            reference.BestAndRunnerUp(call.tokens, call.phrases));
        ++sentences;
      }
    }
  }
  state.SetItemsProcessed(sentences);
}
BENCHMARK(BM_ExhaustiveReference)->Unit(benchmark::kMillisecond);

}  // namespace
